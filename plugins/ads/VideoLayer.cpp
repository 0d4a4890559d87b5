/*
 * Builds a full-screen cover with a countdown bar and a touch listener, then shortens the bar each
 * frame. Reaching zero changes nothing else here.
 */
#include "plugins/ads/VideoLayer.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

#include <algorithm>

namespace ads {

namespace {
constexpr float kBarHeight = 16.0f;
constexpr float kBarMargin = 40.0f;
} // namespace

VideoLayer* VideoLayer::create(float seconds)
{
    return engine::createRef<VideoLayer>(seconds);
}

bool VideoLayer::init(float seconds)
{
    const engine::Size size = engine::Director::getInstance().getWinSize();
    if (!engine::LayerColor::init(engine::Color4B(12, 12, 16, 255), size.width, size.height)) {
        return false;
    }
    // Kept above zero because update divides by it.
    length_ = std::max(seconds, 0.001f);
    remaining_ = length_;
    // A window 800 wide gives a bar of 800 - 80 = 720; a very narrow one still gets a width of 1.
    fullWidth_ = std::max(size.width - 2.0f * kBarMargin, 1.0f);
    bar_ = engine::LayerColor::create(engine::Color4B(235, 235, 235, 255), fullWidth_, kBarHeight);
    if (!bar_) {
        return false;
    }
    bar_->setPosition(kBarMargin, kBarMargin);
    addChild(bar_);

    // A video takes the whole screen: nothing beneath it gets a touch.
    auto* swallow = engine::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and only a claimed touch is swallowed.
    swallow->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(swallow, this);
    scheduleUpdate();
    return true;
}

void VideoLayer::update(float dt)
{
    remaining_ = std::max(0.0f, remaining_ - dt);
    // With a full width of 720 and 2 of 5 seconds left, the bar is 288 wide.
    bar_->setContentSize(engine::Size(fullWidth_ * remaining_ / length_, kBarHeight));
}

} // namespace ads
