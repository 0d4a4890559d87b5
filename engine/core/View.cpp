/*
 * Fits the design area into the frame with one uniform scale, centred, and converts points between
 * the two. Setting either size reruns updateViewport(), which refreshes the scale_ and viewport_
 * that both conversions read.
 */
#include "engine/core/View.h"

#include <algorithm>

namespace engine {

View* View::create(const Size& frameSize)
{
    return createRef<View>(frameSize);
}

bool View::init(const Size& frameSize)
{
    setFrameSize(frameSize);
    return true;
}

void View::setFrameSize(const Size& size)
{
    frameSize_ = size;
    updateViewport();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    designSize_ = Size(width, height);
    hasDesignSize_ = true;
    policy_ = policy;
    updateViewport();
}

Size View::getDesignResolutionSize() const
{
    return hasDesignSize_ ? designSize_ : frameSize_;
}

void View::updateViewport()
{
    const Size design = getDesignResolutionSize();
    if (design.width <= 0.0f || design.height <= 0.0f || frameSize_.width <= 0.0f ||
        frameSize_.height <= 0.0f) {
        // A scale of 1 keeps frameToDesign() from dividing by zero while a size is still empty.
        scale_ = 1.0f;
        viewport_ = Rect(0, 0, frameSize_.width, frameSize_.height);
        return;
    }
    // The smaller ratio fits both ways. A 1000 x 600 frame and a 400 x 300 design give min(2.5, 2)
    // = 2, so an 800 x 600 viewport with borders of 100 left and right.
    scale_ = std::min(frameSize_.width / design.width, frameSize_.height / design.height);
    const float w = design.width * scale_;
    const float h = design.height * scale_;
    viewport_ = Rect((frameSize_.width - w) / 2.0f, (frameSize_.height - h) / 2.0f, w, h);
}

Vec2 View::frameToDesign(const Vec2& p) const
{
    const float x = (p.x - viewport_.origin.x) / scale_;
    const float yDown = (p.y - viewport_.origin.y) / scale_;
    return {x, getDesignResolutionSize().height - yDown};
}

Vec2 View::designToFrame(const Vec2& p) const
{
    const float yDown = getDesignResolutionSize().height - p.y;
    return {viewport_.origin.x + p.x * scale_, viewport_.origin.y + yDown * scale_};
}

} // namespace engine
