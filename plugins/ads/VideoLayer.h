#pragma once

#include "engine/core/Layer.h"

namespace ads {

// The desktop's stand-in for a playing video: a dark full-screen layer that
// takes every touch, with a bar that runs down over the video's length.
// Whoever plays the video removes it.
class VideoLayer : public engine::LayerColor {
public:
    static constexpr int kZOrder = 100000;

    static VideoLayer* create(float seconds);
    bool init(float seconds);

    void update(float dt) override;
    float getRemainingSeconds() const { return remaining_; }
    // The countdown bar: full width at the start, none at the end.
    engine::LayerColor* getCountdownBar() const { return bar_; }

private:
    float length_ = 0.0f;
    float remaining_ = 0.0f;
    float fullWidth_ = 0.0f;
    engine::LayerColor* bar_ = nullptr;
};

} // namespace ads
