/*
 * Stores one factory per scene id; each lambda returns its game as the Layer pointer the table
 * works with.
 */
#include "gameplay/GameplayScenes.h"

#include "gameplay/ChallengeGame.h"
#include "gameplay/Game.h"
#include "state/SceneTable.h"

void registerGameplayScenes()
{
    SceneTable::set(QzSceneManage::GAME, []() -> engine::Layer* { return Game::create(); });
    SceneTable::set(QzSceneManage::CHALLENGE_GAME,
                    []() -> engine::Layer* { return ChallengeGame::create(); });
}
