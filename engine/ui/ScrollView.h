#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"

#include <functional>

namespace engine {

class Touch;

// A clipping view over a larger inner container that the player drags.
// The content offset is the container's position in the view: with
// vertical scrolling, y = viewHeight - contentHeight shows the top of the
// content and y = 0 its bottom; values outside that range are overscroll.
//
// A drag moves the content with the finger; on release the content goes on
// by inertia, slowing down each frame. The inertia ends when a step has
// become negligible or the content has run past an end; then content that
// lies outside its range settles back (bounce) and decelerationStoppedCallback
// runs, at most once per drag. A tap, or a new touch cutting the inertia
// short, does not call it.
class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    // Per 1/60 s frame: the inertia keeps this much of its speed...
    static constexpr float kDecelerationRate = 0.95f;
    // ...and ends once a step moves less than this (design units).
    static constexpr float kStopSpeed = 1.0f;
    // How long content takes to settle back within range, in seconds.
    static constexpr float kSettleDuration = 0.2f;
    // A drag longer than this from its start cancels the press of the
    // widget it began on.
    static constexpr float kChildFocusCancelDistance = 15.0f;
    // A finger held still this long (seconds) before lifting leaves no inertia.
    static constexpr float kInertiaHoldLimit = 0.1f;

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

    // The view's own size is its content size; children live in the container.
    Layout* getInnerContainer() const { return container_.get(); }
    // Never smaller than the view.
    virtual void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    using Node::getChildByName;
    // The container's children, that is the view's content.
    const std::vector<Node*>& getContentChildren() const;

    Vec2 getContentOffset() const;
    // Not clamped: a caller may put the content in overscroll on purpose.
    virtual void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    // The range the content settles into.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    void jumpToTop();
    void jumpToBottom();

    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertia_; }

    bool isDragging() const { return static_cast<bool>(trackedTouch_); }
    bool isDecelerating() const { return decelerating_; }
    bool isSettling() const { return animating_; }

    // --- scroll bars (drawn over the content) ---
    void setScrollBarEnabled(bool enabled) { scrollBarEnabled_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    void setScrollBarColor(const Color3B& color) { scrollBarColor_ = color; }
    const Color3B& getScrollBarColor() const { return scrollBarColor_; }
    void setScrollBarOpacity(uint8_t opacity) { scrollBarOpacity_ = opacity; }
    uint8_t getScrollBarOpacity() const { return scrollBarOpacity_; }
    void setScrollBarWidth(float width) { scrollBarWidth_ = width; }
    float getScrollBarWidth() const { return scrollBarWidth_; }
    // Offsets of the bars from their corner: the vertical bar from the
    // top-right corner (x leftwards, y downwards), the horizontal one from
    // the bottom-left corner (x rightwards, y upwards).
    void setScrollBarPositionFromCorner(const Vec2& offset);
    void setScrollBarPositionFromCornerForVertical(const Vec2& offset) { verticalBarCorner_ = offset; }
    const Vec2& getScrollBarPositionFromCornerForVertical() const { return verticalBarCorner_; }
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& offset) { horizontalBarCorner_ = offset; }
    const Vec2& getScrollBarPositionFromCornerForHorizontal() const { return horizontalBarCorner_; }

    // Called once when the inertia after a drag comes to rest (see above),
    // and after each mouse-wheel step.
    std::function<void()> decelerationStoppedCallback;

    // A mouse-wheel step: moves the content by `delta` design units (more
    // shows what lies further down) within its range, where it rests at
    // once. False when the view does not scroll vertically or is held.
    bool scrollByWheel(float delta);
    // The wheel at `worldPoint` under `root`: scrolls the topmost vertical
    // scroll view there, unless a touch-swallowing widget drawn above it
    // (a dialog's shelter) covers the point. False when nothing scrolled.
    static bool scrollWheelAt(Node* root, const Vec2& worldPoint, float delta);

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    bool interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onSizeChanged() override;

    // Scrolling hooks for the views built on this one.
    virtual void onContentOffsetChanged() {}
    virtual void onDragBegan(Touch*) {}
    // After the move has been applied.
    virtual void onDragMoved(Touch*) {}
    // `moved`: whether the touch moved at all.
    virtual void onDragEnded(Touch*, bool) {}
    // With short content, whether it rests at the top (or at the bottom).
    virtual bool restsAtTop() const { return true; }

    // Moves the container and reports the change.
    void moveContainer(const Vec2& offset);
    // How far the current (or last) touch got from where it began.
    float touchTravel() const { return touchTravel_; }
    // A touch that stayed this close to its start counts as a tap.
    bool wasTap() const { return touchTravel_ <= kChildFocusCancelDistance; }

    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void copyClonedChildren(const Widget* source) override;

private:
    bool canTrack(Touch* touch) const;
    void beginTracking(Touch* touch);
    void trackMove(Touch* touch);
    void endTracking(Touch* touch);
    void step(float dt);
    void stepDeceleration(float dt);
    void stepSettle(float dt);
    void stopDeceleration();
    // Starts settling content that lies outside its range; false when inside.
    bool settleIntoRange();
    Vec2 clampToRange(const Vec2& offset) const;
    void startAnimation(const Vec2& target, float duration);
    void drawScrollBars(Renderer& renderer, const AffineTransform& transform);

    RefPtr<Layout> container_;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = true;
    bool inertia_ = true;

    RefPtr<Touch> trackedTouch_;
    // The view's own listener holds the tracked touch: it alone moves the view.
    bool ownsTouch_ = false;
    Vec2 touchStart_;
    bool touchMoved_ = false;
    float touchTravel_ = 0.0f;
    float sinceLastMove_ = 0.0f;
    Vec2 scrollDistance_;
    bool decelerating_ = false;

    bool animating_ = false;
    Vec2 animationFrom_;
    Vec2 animationTo_;
    float animationTime_ = 0.0f;
    float animationDuration_ = 0.0f;

    bool scrollBarEnabled_ = true;
    Color3B scrollBarColor_ = Color3B(52, 65, 87);
    uint8_t scrollBarOpacity_ = 100;
    float scrollBarWidth_ = 4.0f;
    Vec2 verticalBarCorner_ = Vec2(10.0f, 10.0f);
    Vec2 horizontalBarCorner_ = Vec2(10.0f, 10.0f);
};

} // namespace engine
