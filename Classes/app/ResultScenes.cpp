/*
 * Maps the END id to a factory that creates the End layer on demand.
 */
#include "app/ResultScenes.h"

#include "scenes/End.h"
#include "state/SceneTable.h"

void registerResultScenes()
{
    SceneTable::set(QzSceneManage::END, [] { return End::create(); });
}
