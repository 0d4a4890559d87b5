/*
 * Gives SceneTable a factory for each menu scene id; the lambdas capture nothing and put off
 * create() until they are called, so a layer is built on demand.
 */
#include "app/MenuScenes.h"

#include "scenes/MainScene.h"
#include "scenes/MoreGame.h"
#include "scenes/Reward.h"
#include "scenes/Settings.h"
#include "scenes/Start.h"
#include "state/SceneTable.h"

void registerMenuScenes()
{
    SceneTable::set(QzSceneManage::START, [] { return Start::create(); });
    SceneTable::set(QzSceneManage::MAIN_SCENE, [] { return MainScene::create(); });
    SceneTable::set(QzSceneManage::REWARD, [] { return Reward::create(); });
    SceneTable::set(QzSceneManage::SETTINGS, [] { return Settings::create(); });
    SceneTable::set(QzSceneManage::MORE_GAME, [] { return MoreGame::create(); });
}
