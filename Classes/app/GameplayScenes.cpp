/*
 * Registers factories for the two tile games, each wrapped so that a null from create() shows the
 * cannot-start notice and is still returned to the caller.
 */
#include "app/GameplayScenes.h"

#include "gameplay/ChallengeGame.h"
#include "gameplay/Game.h"
#include "gameplay/GameCannotStart.h"
#include "state/SceneTable.h"

namespace {
engine::Layer* toldWhenRefused(engine::Layer* game)
{
    if (!game) {
        showGameCannotStart();
    }
    return game;
}
} // namespace

void registerGameplayScenes()
{
    SceneTable::set(QzSceneManage::GAME, []() { return toldWhenRefused(Game::create()); });
    SceneTable::set(QzSceneManage::CHALLENGE_GAME, []() { return toldWhenRefused(ChallengeGame::create()); });
}
