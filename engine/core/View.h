#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

enum class ResolutionPolicy {
    // The whole design area scaled uniformly to fit, with borders where the aspects differ.
    ShowAll,
};

// The surface the game is shown on: its frame size in pixels and how the
// design resolution maps onto it. This base is the headless view; the
// desktop backend derives a window from it.
class View : public Ref {
public:
    static View* create(const Size& frameSize);
    virtual bool init(const Size& frameSize);

    void setFrameSize(const Size& size);
    const Size& getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The frame size until a design resolution is set.
    Size getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // Pixels per design unit, and where the design area sits in the frame.
    float getScale() const { return scale_; }
    Rect getViewportInFrame() const { return viewport_; }
    // The whole design area is shown, so the visible size is the design size.
    Size getVisibleSize() const { return getDesignResolutionSize(); }
    Vec2 getVisibleOrigin() const { return {}; }

    // Frame pixels (origin top-left, y down) to design space (origin bottom-left, y up).
    Vec2 frameToDesign(const Vec2& framePoint) const;
    Vec2 designToFrame(const Vec2& designPoint) const;

    // Called at the start of every frame to turn pending platform events
    // into touches and keys; the headless view has none.
    virtual void pollEvents() {}
    // Called after the scene has been drawn.
    virtual void present() {}
    // Asked to close (window closed); the director then ends.
    virtual bool shouldClose() const { return false; }

private:
    void updateViewport();

    Size frameSize_;
    Size designSize_;
    bool hasDesignSize_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scale_ = 1.0f;
    Rect viewport_;
};

} // namespace engine
