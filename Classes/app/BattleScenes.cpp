/*
 * Stores one factory per battle scene id in SceneTable; a layer is built when its factory is
 * called, and the cast gives each lambda the return type engine::Layer*.
 */
#include "app/BattleScenes.h"

#include "gameplay/BattleGame.h"
#include "scenes/Battle.h"
#include "scenes/BattleEnd.h"
#include "state/SceneTable.h"

void registerBattleScenes()
{
    SceneTable::set(QzSceneManage::BATTLE, [] { return static_cast<engine::Layer*>(Battle::create()); });
    SceneTable::set(QzSceneManage::BATTLE_GAME,
                    [] { return static_cast<engine::Layer*>(BattleGame::create()); });
    SceneTable::set(QzSceneManage::BATTLE_END,
                    [] { return static_cast<engine::Layer*>(BattleEnd::create()); });
}
