#pragma once

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/input/EventListener.h"

#include <functional>

namespace engine {

class Touch;

// The base of every touchable UI element. A touch-enabled widget claims a
// touch that begins inside its rect (in world space, also inside every
// clipping ancestor) and reports it to its listener: BEGAN, MOVED, then
// ENDED when released inside or CANCELED when released outside. A widget
// that is disabled, hidden or under a hidden ancestor gets nothing.
//
// With propagation on (the default) the touch is also shown to the scroll
// views above it, so a drag that starts on a row's button still scrolls
// the list; once the list scrolls, the button's press is cancelled. While a
// scroll view takes part in a touch, it swallows it in the widget's place,
// so the drag goes on even when the row leaves the view.
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    using TouchEventListener = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    // --- touch ---
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Swallowing (the default) keeps a claimed touch from everything below.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }
    void addTouchEventListener(const TouchEventListener& listener) { touchEventListener_ = listener; }

    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    // True while a claimed touch is over the widget.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // Inside the widget's own rect, the point in world space.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Inside every clipping ancestor (a clipping panel or a scroll view).
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Visible itself and every ancestor up to the root.
    bool isAncestorsVisible() const;

    // A scroll view above stops this widget's press once it scrolls.
    void cancelTouchFocus();

    // --- size ---
    // When ignored (the default for images, buttons and texts) the widget
    // takes the size of what it shows; otherwise the size set from outside.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    void setContentSize(const Size& size) override;
    const Size& getCustomSize() const { return customSize_; }
    // The natural size of what the widget shows.
    virtual Size getVirtualRendererSize() const { return customSize_; }

    // --- copies ---
    // A deep copy: the same kind, properties and listener, with every child copied.
    Widget* clone() const;

    // --- drawing ---
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

    void onEnter() override;

    // For scroll views: a touch seen by a widget inside them. True when a
    // view at or above this one takes part in the touch.
    virtual bool interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

protected:
    // Hooks of the touch phases; return false from began to leave the touch.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    void reportTouchEvent(TouchEventType type);
    // Shows the touch to the widgets above; true when a scroll view takes part.
    bool propagateTouchEvent(TouchEventType type, Touch* touch);
    // Hands the touch on to the nearest widget above.
    bool passTouchEventUp(TouchEventType type, Widget* sender, Touch* touch);

    // The look for the state (normal, pressed, disabled).
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void updatePressState();

    // Called after the content size changed; place internal renderers here.
    virtual void onSizeChanged() {}
    // Sets the node's content size without touching the custom size.
    void applyContentSize(const Size& size);
    // Re-applies the size rule after what the widget shows changed.
    void updateContentSizeFromRenderer();

    // Internal drawing nodes (images, labels): drawn before the children
    // and never listed among them, so lookups and copies ignore them.
    virtual void visitRenderers(Renderer& renderer, const AffineTransform& transform);
    // Gives an internal renderer this widget's displayed colour and opacity.
    void syncRendererColor(Node* renderer) const;

    // Copies: the new empty instance, the widget-specific properties and the
    // children (overridden by views that keep their children in a container).
    virtual Widget* createCloneInstance() const;
    virtual void copySpecialProperties(const Widget* source);
    virtual void copyClonedChildren(const Widget* source);
    void copyWidgetProperties(const Widget* source);

    bool ignoreSize_ = false;
    Size customSize_;

private:
    void ensureTouchListener();

    bool touchEnabled_ = false;
    bool swallowTouches_ = true;
    bool propagateTouchEvents_ = true;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool touchHeld_ = false; // a touch began on us and has not ended
    bool focusCancelled_ = false;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
    TouchEventListener touchEventListener_;
    RefPtr<EventListenerTouchOneByOne> touchListener_;
};

} // namespace engine
