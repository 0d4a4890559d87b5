#pragma once

#include "app/GameplayScenes.h"
#include "engine/base/Random.h"
#include "engine/core/Scene.h"
#include "gameplay/BaseGame.h"
#include "gameplay/Game.h"
#include "gameplay/NoteTile.h"
#include "support/ShippedGameTest.h"

#include <algorithm>
#include <functional>
#include <map>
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

    static float worldBottom(const engine::Node& node)
    {
        return node.getParent()->convertToWorldSpace(node.getPosition()).y;
    }

    // Plays as a good player would, one frame at a time, until `done` is
    // true or `maxFrames` have run: each next tile (and its pair partner) is
    // touched when its bottom edge comes down to `reachY`, long tiles are
    // held until they complete, and coins in reach are caught. `eachFrame`
    // runs after every frame. Returns the frames run.
    int autoplay(BaseGame& game, const std::function<bool()>& done, int maxFrames = 20000,
                 float reachY = 200.0f, const std::function<void()>& eachFrame = {})
    {
        struct Finger {
            engine::RefPtr<NoteTile> tile;
            engine::Vec2 at;
            int frames = 0;
        };
        std::map<int, Finger> fingers;
        auto freeFinger = [&fingers]() {
            int id = 1;
            while (fingers.count(id)) {
                ++id;
            }
            return id;
        };
        int frame = 0;
        for (; frame < maxFrames && !done(); ++frame) {
            for (auto it = fingers.begin(); it != fingers.end();) {
                Finger& f = it->second;
                const bool holding = f.tile && f.tile->getType() == NoteTile::LONG && f.tile->getIsHolding();
                if (f.frames >= 1 && !holding) {
                    driver.release(f.at, it->first);
                    it = fingers.erase(it);
                } else {
                    ++f.frames;
                    ++it;
                }
            }
            const auto& tiles = game.getNoteTiles();
            if (!game.getIsGameOver() && !tiles.empty()) {
                std::vector<engine::RefPtr<NoteTile>> next{tiles.front()};
                if (tiles.size() > 1 && tiles[1]->getPositionY() == tiles[0]->getPositionY()) {
                    next.push_back(tiles[1]);
                }
                for (const auto& tile : next) {
                    const bool pressed = std::any_of(fingers.begin(), fingers.end(),
                                                     [&](const auto& f) { return f.second.tile == tile; });
                    const bool startTile = tile->getIsStartKey();
                    if (pressed || (!startTile && (game.getIsPaused() || worldBottom(*tile) > reachY))) {
                        continue;
                    }
                    const engine::Vec2 at = touchPoint(*tile);
                    const int id = freeFinger();
                    driver.press(at, id);
                    fingers[id] = Finger{tile, at, 0};
                }
            }
            if (!game.getIsGameOver() && !game.getIsPaused()) {
                for (const auto& coin : game.getCoinTiles()) {
                    if (worldBottom(*coin) <= reachY) {
                        const engine::Vec2 at(coin->getPositionX() + 90.0f, worldBottom(*coin) + 100.0f);
                        const int id = freeFinger();
                        driver.press(at, id);
                        fingers[id] = Finger{nullptr, at, 0};
                        break;
                    }
                }
            }
            driver.step();
            if (eachFrame) {
                eachFrame();
            }
        }
        for (const auto& f : fingers) {
            driver.release(f.second.at, f.first);
        }
        driver.step();
        return frame;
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
