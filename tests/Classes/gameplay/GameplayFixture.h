#pragma once

#include "engine/base/Random.h"
#include "engine/core/Scene.h"
#include "gameplay/BaseGame.h"
#include "gameplay/Game.h"
#include "gameplay/GameplayScenes.h"
#include "gameplay/NoteTile.h"
#include "support/ShippedGameTest.h"

#include <algorithm>
#include <string>

namespace gametest {

// A tile game on the shipped content, opened as the player opens it,
// with helpers that play it the way a finger would.
class GameplayTest : public ShippedGameTest {
protected:
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        registerGameplayScenes();
        Manager::setIsNotFirstStartGame();
        engine::Random::instance().seed(7);
        driver.runScene(engine::Scene::create());
    }

    // Opens song `song` through the scene switch and steps one frame.
    Game* startSong(int song)
    {
        Manager::goGameScene(song);
        driver.step();
        return runningGame();
    }

    BaseGame* runningBaseGame() const { return dynamic_cast<BaseGame*>(driver.screenLayer()); }
    Game* runningGame() const { return dynamic_cast<Game*>(driver.screenLayer()); }

    // Where a finger would touch the tile: inside its lowest row.
    static engine::Vec2 touchPoint(const NoteTile& tile, float above = 100.0f)
    {
        const engine::Vec2 world = tile.getParent()->convertToWorldSpace(tile.getPosition());
        return world + engine::Vec2(90.0f, std::min(above, tile.getContentSize().height - 1.0f));
    }

    // Hits the lowest unhit tile: a tap, or a hold to its end for a long tile.
    void playNextTile(BaseGame& game, int finger = 0)
    {
        engine::RefPtr<NoteTile> tile = game.getNoteTiles().front();
        driver.press(touchPoint(*tile), finger);
        driver.step();
        if (tile->getType() == NoteTile::LONG) {
            for (int frame = 0; frame < 600 && tile->getIsHolding(); ++frame) {
                driver.step();
            }
        }
        driver.release(touchPoint(*tile), finger);
        driver.step();
    }

    // Steps until the lowest unhit tile's bottom edge is at most `worldY` (or `frames` pass).
    void stepUntilLowestAt(BaseGame& game, float worldY, int frames = 600)
    {
        for (int i = 0; i < frames && !game.getNoteTiles().empty(); ++i) {
            const NoteTile& tile = *game.getNoteTiles().front();
            if (tile.getParent()->convertToWorldSpace(tile.getPosition()).y <= worldY) {
                return;
            }
            driver.step();
        }
    }
};

} // namespace gametest
