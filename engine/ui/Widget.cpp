/*
 * Turns single touches into press looks and listener reports, and also sizes, draws and copies the
 * element. The dispatcher calls the lambdas made in ensureTouchListener; they lead to the onTouch
 * handlers, which show the touch to the widgets above before they settle the highlight, and report
 * to the listener last. The look follows from enabled_, bright_ and highlighted_ together, and
 * updatePressState is where they are weighed. The size setters store what they are given and then
 * re-apply one rule, which ends in the onSizeChanged hook.
 */
#include "engine/ui/Widget.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/NodeCloner.h"

namespace engine {

Widget* Widget::create()
{
    return createRef<Widget>();
}

bool Widget::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Fading or tinting a widget has to reach its children too, so both cascades are on from the
    // start.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

Widget::~Widget()
{
    // The listener's callbacks hold a bare `this`, so it must leave the dispatcher before the
    // widget is gone.
    if (touchListener_ && Director::hasInstance()) {
        Director::getInstance().getEventDispatcher().removeEventListener(touchListener_.get());
    }
}

// --- touch ---

void Widget::setTouchEnabled(bool enabled)
{
    if (enabled == touchEnabled_) {
        return;
    }
    touchEnabled_ = enabled;
    if (enabled) {
        ensureTouchListener();
    } else if (touchListener_) {
        getEventDispatcher().removeEventListener(touchListener_.get());
        touchListener_.reset();
        setHighlighted(false);
        // A press under way ends here: its handler hears it, as on a release outside.
        if (touchHeld_) {
            // Both flags are cleared before the report, so a handler that calls back into this
            // widget finds no press under way.
            touchHeld_ = false;
            focusCancelled_ = false;
            reportTouchEvent(TouchEventType::CANCELED);
        }
    }
}

void Widget::ensureTouchListener()
{
    // A registered listener is kept, so setTouchEnabled and onEnter can both call this without
    // adding a second one.
    if (touchListener_ && touchListener_->isRegistered()) {
        return;
    }
    // A clean-up removes the listeners of a node; a widget put back on
    // screen afterwards takes touches again.
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(swallowTouches_);
    touchListener_->onTouchBegan = [this](Touch* touch, Event*) {
        // A handler may take the widget off its parent and drop the last outside reference; this
        // one keeps it alive until the call returns.
        RefPtr<Widget> keep(this);
        return onTouchBegan(touch);
    };
    touchListener_->onTouchMoved = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep(this);
        onTouchMoved(touch);
    };
    touchListener_->onTouchEnded = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep(this);
        onTouchEnded(touch);
    };
    touchListener_->onTouchCancelled = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep(this);
        onTouchCancelled(touch);
    };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void Widget::onEnter()
{
    Node::onEnter();
    if (touchEnabled_) {
        ensureTouchListener();
    }
}

void Widget::setSwallowTouches(bool swallow)
{
    // The wish is stored apart from the listener because onTouchBegan may turn swallowing off for
    // one touch and needs the wish to work it out again for the next.
    swallowTouches_ = swallow;
    if (touchListener_) {
        touchListener_->setSwallowTouches(swallow);
    }
}

void Widget::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled) {
        // Cleared directly rather than through setHighlighted, so the look is updated just once
        // below. A press under way is not reported here: onTouchEnded sees enabled_ false and
        // reports CANCELED.
        highlighted_ = false;
    }
    updatePressState();
}

void Widget::setBright(bool bright)
{
    bright_ = bright;
    updatePressState();
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_) {
        return;
    }
    highlighted_ = highlighted;
    updatePressState();
}

void Widget::updatePressState()
{
    // The disabled look wins over the pressed one: a widget that is highlighted but not bright
    // still shows as disabled.
    if (!enabled_ || !bright_) {
        onPressStateChangedToDisabled();
    } else if (highlighted_) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

bool Widget::hitTest(const Vec2& worldPoint) const
{
    // The point is taken into the widget's own space, so a plain rectangle from (0, 0) is enough
    // for the test.
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const
{
    // The walk goes on past the first clipping layout, since nested ones each cut the visible
    // area; one miss decides. Plain nodes and layouts that do not clip are passed over.
    for (const Node* p = getParent(); p; p = p->getParent()) {
        const auto* layout = dynamic_cast<const Layout*>(p);
        if (layout && layout->isClippingEnabled()) {
            const Vec2 local = layout->convertToNodeSpace(worldPoint);
            const Size& size = layout->getContentSize();
            if (!Rect(0, 0, size.width, size.height).containsPoint(local)) {
                return false;
            }
        }
    }
    return true;
}

bool Widget::isAncestorsVisible() const
{
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

void Widget::cancelTouchFocus()
{
    // Stays set until the touch ends: moves then leave the highlight off, and a release over the
    // widget counts as CANCELED. MOVED reports still go out.
    focusCancelled_ = true;
    setHighlighted(false);
}

bool Widget::onTouchBegan(Touch* touch)
{
    if (!touchEnabled_ || !enabled_ || !isAncestorsVisible()) {
        return false;
    }
    const Vec2 location = touch->getLocation();
    if (!hitTest(location) || !isClippingParentContainsPoint(location)) {
        return false;
    }
    // Stored before any hook or listener runs, so they can read the positions of this touch.
    touchBeganPosition_ = location;
    touchMovePosition_ = location;
    focusCancelled_ = false;
    touchHeld_ = true;
    setHighlighted(true);
    const bool viewTakesPart = propagateTouchEvent(TouchEventType::BEGAN, touch);
    // The scroll view swallows in our place; its own listener must see the touch.
    if (touchListener_) {
        // Set anew at each press, so one touch's choice does not stick. With swallowTouches_ true
        // and a view taking part, the listener gets false; with no view it gets true.
        touchListener_->setSwallowTouches(swallowTouches_ && !viewTakesPart);
    }
    reportTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch)
{
    touchMovePosition_ = touch->getLocation();
    // The views above go first: one that starts to scroll here may call cancelTouchFocus, and the
    // check below must see that flag.
    propagateTouchEvent(TouchEventType::MOVED, touch);
    if (!focusCancelled_) {
        setHighlighted(hitTest(touchMovePosition_) && isClippingParentContainsPoint(touchMovePosition_));
    }
    reportTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch)
{
    touchEndPosition_ = touch->getLocation();
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // Settled before focusCancelled_ is cleared below, as the result depends on it.
    bool inside =
        !focusCancelled_ && hitTest(touchEndPosition_) && isClippingParentContainsPoint(touchEndPosition_);
    // These held when the press began but may have changed since, so they are checked again.
    inside = inside && enabled_ && touchEnabled_ && isAncestorsVisible(); // a hidden widget never acts
    setHighlighted(false);
    focusCancelled_ = false;
    touchHeld_ = false;
    reportTouchEvent(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch)
{
    touchEndPosition_ = touch->getLocation();
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    setHighlighted(false);
    focusCancelled_ = false;
    touchHeld_ = false;
    reportTouchEvent(TouchEventType::CANCELED);
}

void Widget::reportTouchEvent(TouchEventType type)
{
    if (touchEventListener_) {
        const TouchEventListener call = touchEventListener_; // it may replace itself
        call(this, type);
    }
}

bool Widget::propagateTouchEvent(TouchEventType type, Touch* touch)
{
    if (!propagateTouchEvents_) {
        return false;
    }
    return passTouchEventUp(type, this, touch);
}

bool Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    // A widget that is only passed through keeps the first sender. With propagation off it ends
    // the climb here, even for touches that came from its descendants.
    if (!propagateTouchEvents_) {
        return false;
    }
    return passTouchEventUp(type, sender, touch);
}

bool Widget::passTouchEventUp(TouchEventType type, Widget* sender, Touch* touch)
{
    // Only the nearest widget is asked, past any plain nodes between; that widget decides whether
    // the touch climbs further.
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(p)) {
            return widget->interceptTouchEvent(type, sender, touch);
        }
    }
    return false;
}

// --- size ---

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSize_ = ignore;
    updateContentSizeFromRenderer();
}

void Widget::setContentSize(const Size& size)
{
    // Kept even while the size is ignored. A widget showing a 64 by 64 picture stays so after
    // setContentSize(100, 50), and becomes 100 by 50 once ignoreContentAdaptWithSize(false) is
    // called.
    customSize_ = size;
    updateContentSizeFromRenderer();
}

void Widget::updateContentSizeFromRenderer()
{
    applyContentSize(ignoreSize_ ? getVirtualRendererSize() : customSize_);
}

void Widget::applyContentSize(const Size& size)
{
    // The base version is named on purpose: the virtual one would overwrite customSize_ and lead
    // back here without end.
    Node::setContentSize(size);
    onSizeChanged();
}

// --- drawing ---

void Widget::visit(Renderer& renderer, const AffineTransform& parentTransform)
{
    if (!isVisible()) {
        return;
    }
    const AffineTransform transform = parentTransform.concat(getNodeToParentTransform());
    // Must come before the loops, which split the list at the first child with a z-order of 0 or
    // more. Orders -2, 0 and 3 draw as -2, the widget's own picture, then 0 and 3.
    sortAllChildren();
    const auto& children = getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        children[i]->visit(renderer, transform);
    }
    visitRenderers(renderer, transform);
    draw(renderer, transform);
    for (; i < children.size(); ++i) {
        children[i]->visit(renderer, transform);
    }
}

void Widget::visitRenderers(Renderer&, const AffineTransform&)
{
}

void Widget::syncRendererColor(Node* renderer) const
{
    // Internal renderers are not among the children, so the cascade does not reach them and the
    // values are handed over here.
    if (renderer) {
        renderer->updateDisplayedOpacity(getDisplayedOpacity());
        renderer->updateDisplayedColor(getDisplayedColor());
    }
}

// --- copies ---

Widget* Widget::clone() const
{
    Widget* copy = createCloneInstance();
    if (!copy) {
        return nullptr;
    }
    // From general to specific: the subclass step finds the common widget state already in place,
    // and the children come last.
    copyNodeProperties(copy, this);
    copy->copyWidgetProperties(this);
    copy->copySpecialProperties(this);
    copy->copyClonedChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance() const
{
    return Widget::create();
}

void Widget::copySpecialProperties(const Widget*)
{
}

void Widget::copyClonedChildren(const Widget* source)
{
    for (Node* child : source->getChildren()) {
        // A child that yields no copy is left out, and the rest are still copied.
        if (Node* copy = cloneNode(child)) {
            addChild(copy, child->getLocalZOrder());
        }
    }
}

void Widget::copyWidgetProperties(const Widget* source)
{
    ignoreSize_ = source->ignoreSize_;
    customSize_ = source->customSize_;
    // Comes before setTouchEnabled, which may create the listener with this value.
    setSwallowTouches(source->swallowTouches_);
    propagateTouchEvents_ = source->propagateTouchEvents_;
    enabled_ = source->enabled_;
    bright_ = source->bright_;
    touchEventListener_ = source->touchEventListener_;
    setTouchEnabled(source->touchEnabled_);
    // Size and look are refreshed once, after the fields they depend on. Highlight and press state
    // are not taken over, so a copy made during a press starts unpressed.
    updateContentSizeFromRenderer();
    updatePressState();
}

} // namespace engine
