#pragma once

#include "engine/base/Geometry.h"
#include "engine/core/Node.h"

#include <functional>

// A coin on the board: caught by a tap in its column, lost without
// penalty when it scrolls off the bottom.
class CoinTile : public engine::Node {
public:
    static CoinTile* create();
    bool init() override;
    void update(float dt) override;

    // The coin was caught (true) or lost (false).
    std::function<void(CoinTile*, bool collected)> finishCallback;

    void setCol(int col);
    int getCol() const { return col_; }
    // At least 480, so a coin is easy to catch whatever it stands beside.
    void setClickContentSizeHeight(float height);
    float getClickContentSizeHeight() const { return clickHeight_; }
    // In the parent's space.
    engine::Rect getClickRect() const;
    void click();
    engine::Vec2 getCenterPosition() const;
    void pause(bool paused) { isPaused_ = paused; }
    bool getIsPaused() const { return isPaused_; }

private:
    void finish(bool collected);

    int col_ = 0;
    float clickHeight_ = 480.0f;
    bool isPaused_ = false;
};
