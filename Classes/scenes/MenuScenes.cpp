/*
 * Registers factories in SceneTable for START and MORE_GAME; nothing is created until one runs.
 */
#include "scenes/MenuScenes.h"

#include "scenes/MoreGame.h"
#include "scenes/Start.h"
#include "state/SceneTable.h"

void registerMenuScenes()
{
    SceneTable::set(QzSceneManage::START, [] { return Start::create(); });
    SceneTable::set(QzSceneManage::MORE_GAME, [] { return MoreGame::create(); });
}
