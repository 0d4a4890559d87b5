// A pretend finger that plays the tile game as a player would: it reads the
// board (the game layer's tiles and their world positions), presses the next
// tile once it is low enough, holds long tiles to their end and picks up coin
// tiles. Touches go out through two callbacks, so the same finger drives a
// headless driver or an SDL window.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "gameplay/BaseGame.h"
#include "gameplay/CoinTile.h"
#include "gameplay/NoteTile.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace e2e {

class TileFinger {
public:
    using Touch = std::function<void(int id, const engine::Vec2& at)>;

    TileFinger(Touch press, Touch release) : press_(std::move(press)), release_(std::move(release)) {}

    // Decides this frame's touches; they reach the game with the next frame.
    void play(BaseGame& game)
    {
        releaseFinished();
        if (game.getIsGameOver()) {
            return;
        }
        pressNoteTiles(game);
        pressCoins(game);
    }

    void releaseAll()
    {
        for (const auto& [id, finger] : fingers_) {
            release_(id, finger.at);
        }
        fingers_.clear();
    }

    int tilesPressed() const { return tilesPressed_; }

    // Where the bottom edge of a tile is on screen.
    static float worldBottom(const engine::Node& node)
    {
        return node.getParent()->convertToWorldSpace(node.getPosition()).y;
    }

private:
    // A tile is pressed once its bottom is this low, as a player waits for it.
    static constexpr float kReachY = 220.0f;
    static constexpr float kColumnHalf = 90.0f;

    struct Finger {
        engine::RefPtr<NoteTile> tile;
        engine::Vec2 at;
        int frames = 0;
    };

    void releaseFinished()
    {
        for (auto it = fingers_.begin(); it != fingers_.end();) {
            Finger& f = it->second;
            const bool holding = f.tile && f.tile->getType() == NoteTile::LONG && f.tile->getIsHolding();
            if (f.frames >= 1 && !holding) {
                release_(it->first, f.at);
                it = fingers_.erase(it);
            } else {
                ++f.frames;
                ++it;
            }
        }
    }

    void pressNoteTiles(BaseGame& game)
    {
        const auto& tiles = game.getNoteTiles();
        if (tiles.empty() || (game.getIsPaused() && !tiles.front()->getIsStartKey())) {
            return;
        }
        // Two tiles on one row are a chord: both are pressed together.
        std::vector<engine::RefPtr<NoteTile>> next{tiles.front()};
        if (tiles.size() > 1 && tiles[1]->getPositionY() == tiles[0]->getPositionY()) {
            next.push_back(tiles[1]);
        }
        for (const auto& tile : next) {
            const bool pressed = std::any_of(fingers_.begin(), fingers_.end(),
                                             [&](const auto& f) { return f.second.tile == tile; });
            if (pressed || (!tile->getIsStartKey() && worldBottom(*tile) > kReachY)) {
                continue;
            }
            const engine::Vec2 at =
                engine::Vec2(tile->getPositionX(), worldBottom(*tile)) +
                engine::Vec2(kColumnHalf, std::min(100.0f, tile->getContentSize().height - 1.0f));
            const int id = freeId();
            press_(id, at);
            fingers_[id] = Finger{tile, at, 0};
            ++tilesPressed_;
        }
    }

    void pressCoins(BaseGame& game)
    {
        if (game.getIsPaused()) {
            return;
        }
        for (const auto& coin : game.getCoinTiles()) {
            if (worldBottom(*coin) <= kReachY) {
                const engine::Vec2 at(coin->getPositionX() + kColumnHalf, worldBottom(*coin) + 100.0f);
                const int id = freeId();
                press_(id, at);
                fingers_[id] = Finger{nullptr, at, 0};
                break;
            }
        }
    }

    int freeId() const
    {
        int id = 1;
        while (fingers_.count(id)) {
            ++id;
        }
        return id;
    }

    Touch press_;
    Touch release_;
    std::map<int, Finger> fingers_;
    int tilesPressed_ = 0;
};

} // namespace e2e
