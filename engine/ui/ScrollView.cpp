/*
 * Scrolls content by moving one inner container, whose position is the content offset. A touch
 * comes in either through the view's own touch methods or, when a widget inside got it first,
 * through interceptTouchEvent; both lead to beginTracking, trackMove and endTracking. Letting go
 * starts a fling or a settle, which the scheduled step then advances frame by frame. The y axis
 * points up, so the lowest y offset shows the top of the content and 0 shows its bottom. Range
 * limits come from minContainerOffset and maxContainerOffset.
 */
#include "engine/ui/ScrollView.h"

#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/ui/NodeCloner.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Shared by init and onEnter, so that onEnter can tell whether the timer still runs and does not
// add a second one.
const char* const kStepKey = "scrollViewStep";
} // namespace

ScrollView* ScrollView::create()
{
    return createRef<ScrollView>();
}

bool ScrollView::init()
{
    if (!Layout::init()) {
        return false;
    }
    container_ = Layout::create();
    container_->setName("innerContainer");
    // Must be the Node version: this class's addChild forwards to container_, which would add the
    // container to itself.
    Node::addChild(container_.get(), 1);
    setClippingEnabled(true);
    setTouchEnabled(true);
    schedule([this](float dt) { step(dt); }, kStepKey);
    return true;
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    // A clean-up stops every timer; a view put back on screen scrolls again.
    if (!isScheduled(kStepKey)) {
        schedule([this](float dt) { step(dt); }, kStepKey);
    }
}

// --- children live in the container ---

void ScrollView::addChild(Node* child)
{
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    container_->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    container_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    container_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (child == container_.get()) {
        return; // the container belongs to the view
    }
    container_->removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    container_->removeAllChildrenWithCleanup(cleanup);
}

Node* ScrollView::getChildByTag(int tag) const
{
    return container_->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return container_->getChildByName(name);
}

const std::vector<Node*>& ScrollView::getContentChildren() const
{
    return container_->getChildren();
}

// --- sizes and offsets ---

void ScrollView::setInnerContainerSize(const Size& size)
{
    const Size& view = getContentSize();
    container_->setContentSize(Size(std::max(size.width, view.width), std::max(size.height, view.height)));
}

const Size& ScrollView::getInnerContainerSize() const
{
    return container_->getContentSize();
}

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    // The guard covers a size change that comes before init has made the container.
    if (container_) {
        // Keep the container at least as large as the view, its top in place.
        const Size before = container_->getContentSize();
        // The container grows with the view but does not shrink back: 800 high in a view of 1000
        // becomes 1000, and stays so when the view returns to 400.
        setInnerContainerSize(before);
    }
}

Vec2 ScrollView::getContentOffset() const
{
    return container_->getPosition();
}

// Reports only real moves; an unchanged offset ends here without onContentOffsetChanged.
void ScrollView::moveContainer(const Vec2& offset)
{
    if (container_->getPosition() == offset) {
        return;
    }
    container_->setPosition(offset);
    onContentOffsetChanged();
}

// The offset is taken as given, without clamping to the range. The immediate form calls
// onContentOffsetChanged even if the position stays the same, unlike moveContainer.
void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    if (animated) {
        // step serves a fling before an animation, so a fling left running would hold the
        // animation back.
        stopDeceleration();
        startAnimation(offset, kSettleDuration);
        return;
    }
    // Placing the content ends any motion: the fling must not carry a
    // reloaded list away from where it was put.
    animating_ = false;
    stopDeceleration();
    container_->setPosition(offset);
    onContentOffsetChanged();
}

// Returns true when the wheel was used, even if the content already stood at its end. The wheel
// does not bounce: with offsets from -600 to 0, a delta of -30 at -590 stops at -600. A finger on
// the view has priority and makes the wheel do nothing.
bool ScrollView::scrollByWheel(float delta)
{
    if ((direction_ != Direction::VERTICAL && direction_ != Direction::BOTH) || trackedTouch_ ||
        delta == 0.0f) {
        return false;
    }
    animating_ = false;
    stopDeceleration();
    const Vec2 offset = getContentOffset();
    moveContainer(clampToRange(Vec2(offset.x, offset.y + delta)));
    if (decelerationStoppedCallback) {
        // Called through a copy, so the callback may replace or clear the member while it runs.
        const auto callback = decelerationStoppedCallback;
        callback();
    }
    return true;
}

namespace {

// A node counts as inside itself.
bool isInside(const Node* node, const Node* ancestor)
{
    for (const Node* at = node; at; at = at->getParent()) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

// Walks the tree in drawing order: the last scroll view hit is the topmost,
// and a swallowing widget hit after it (outside it) covers it.
void findWheelTarget(Node* node, const Vec2& point, ScrollView*& target, Node*& cover)
{
    // A hidden node hides its whole subtree, so nothing below it can be a target or a cover.
    if (!node->isVisible()) {
        return;
    }
    auto* widget = dynamic_cast<Widget*>(node);
    auto* view = dynamic_cast<ScrollView*>(node);
    // A view that does not scroll vertically fails this test and can still count as a cover below,
    // if it swallows touches.
    if (view && view->hitTest(point) && view->isClippingParentContainsPoint(point) &&
        (view->getDirection() == ScrollView::Direction::VERTICAL ||
         view->getDirection() == ScrollView::Direction::BOTH)) {
        target = view;
        // This view is drawn after the cover found so far, so that widget no longer hides the
        // target.
        cover = nullptr;
    } else if (widget && widget->isTouchEnabled() && widget->isSwallowTouches() && widget->isEnabled() &&
               widget->hitTest(point) && widget->isClippingParentContainsPoint(point) &&
               !(target && isInside(widget, target))) {
        cover = widget;
    }
    // Sorting first makes the child order the drawing order, on which "last hit is topmost"
    // depends.
    node->sortAllChildren();
    for (Node* child : node->getChildren()) { // a scroll view's content lies in its container child
        findWheelTarget(child, point, target, cover);
    }
}

} // namespace

// With a swallowing dialog drawn over a list, the list is the target but the dialog is the cover,
// so the result is false and nothing scrolls.
bool ScrollView::scrollWheelAt(Node* root, const Vec2& worldPoint, float delta)
{
    if (!root) {
        return false;
    }
    ScrollView* target = nullptr;
    Node* cover = nullptr;
    findWheelTarget(root, worldPoint, target, cover);
    return target && !cover && target->scrollByWheel(delta);
}

// A duration of zero or less moves the content at once, see startAnimation. The target is not
// clamped.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration)
{
    stopDeceleration();
    startAnimation(offset, duration);
}

// With a view 400 high and content 1000 high the lowest y is -600, the top of the content. Content
// only 100 high gets 300, which puts it against the top of the view, or 0 if restsAtTop() is
// false.
Vec2 ScrollView::minContainerOffset() const
{
    const Size& view = getContentSize();
    const Size& content = container_->getContentSize();
    const float x = content.width > view.width ? view.width - content.width : 0.0f;
    float y = view.height - content.height;
    if (content.height < view.height && !restsAtTop()) {
        y = 0.0f;
    }
    return {x, y};
}

Vec2 ScrollView::maxContainerOffset() const
{
    const Size& view = getContentSize();
    const Size& content = container_->getContentSize();
    // Content shorter than the view has one resting place.
    const float y = content.height >= view.height ? 0.0f : minContainerOffset().y;
    return {0.0f, y};
}

// std::clamp needs low <= high. For short content the minimum may be 300, so maxContainerOffset
// returns that same value and not 0.
Vec2 ScrollView::clampToRange(const Vec2& offset) const
{
    const Vec2 low = minContainerOffset();
    const Vec2 high = maxContainerOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

// The top is the minimum, since the container has to move down for its upper edge to meet the
// view's. The x offset stays.
void ScrollView::jumpToTop()
{
    setContentOffset(Vec2(getContentOffset().x, minContainerOffset().y));
}

void ScrollView::jumpToBottom()
{
    setContentOffset(Vec2(getContentOffset().x, maxContainerOffset().y));
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& offset)
{
    verticalBarCorner_ = offset;
    horizontalBarCorner_ = offset;
}

// --- touches ---

bool ScrollView::canTrack(Touch* touch) const
{
    if (trackedTouch_ || !isEnabled() || !isTouchEnabled() || !isAncestorsVisible()) {
        return false;
    }
    const Vec2 location = touch->getLocation();
    return hitTest(location) && isClippingParentContainsPoint(location);
}

bool ScrollView::onTouchBegan(Touch* touch)
{
    if (trackedTouch_) {
        // Seen first through a widget inside: take it over, so the drag goes
        // on even if that widget leaves the view.
        if (touch == trackedTouch_.get() && !ownsTouch_) {
            ownsTouch_ = true;
            return true;
        }
        return false; // a second finger
    }
    if (!Layout::onTouchBegan(touch)) {
        return false;
    }
    // ownsTouch_ says which path drives the drag: the view's own touch methods when true,
    // interceptTouchEvent when false. trackMove adds the step since the previous location, so
    // running it from both paths would move the content twice as far.
    beginTracking(touch);
    ownsTouch_ = true;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch)
{
    if (touch == trackedTouch_.get() && ownsTouch_) {
        trackMove(touch);
    }
    Layout::onTouchMoved(touch);
}

void ScrollView::onTouchEnded(Touch* touch)
{
    // The base class goes first, while trackedTouch_ and touchMoved_ still describe the drag;
    // endTracking clears both.
    Layout::onTouchEnded(touch);
    if (touch == trackedTouch_.get() && ownsTouch_) {
        endTracking(touch);
    }
}

void ScrollView::onTouchCancelled(Touch* touch)
{
    Layout::onTouchCancelled(touch);
    if (touch == trackedTouch_.get() && ownsTouch_) {
        endTracking(touch);
    }
}

// Follows touches that widgets inside the view received. The return value tells whether this view
// or one further up takes part; the base call stands left of the || so that it runs in either
// case.
bool ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    bool takesPart = false;
    switch (type) {
    case TouchEventType::BEGAN:
        if (canTrack(touch)) {
            beginTracking(touch);
            ownsTouch_ = false;
        }
        // Also true when canTrack refused because this same touch is already being tracked.
        takesPart = touch == trackedTouch_.get();
        break;
    case TouchEventType::MOVED:
        if (touch == trackedTouch_.get()) {
            takesPart = true;
            if (!ownsTouch_) {
                trackMove(touch);
            }
            // Once the finger is far enough from its starting point, in any direction, the inner
            // widget loses the touch, so a drag does not end as a tap on it.
            if (touch->getLocation().distance(touchStart_) > kChildFocusCancelDistance && sender != this) {
                sender->cancelTouchFocus();
            }
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        if (touch == trackedTouch_.get()) {
            takesPart = true;
            if (!ownsTouch_) {
                endTracking(touch);
            }
        }
        break;
    }
    // Views further up see the touch too.
    return Layout::interceptTouchEvent(type, sender, touch) || takesPart;
}

// Resets the per-drag state before onDragBegan sees it. Callers set ownsTouch_ right after, since
// this method does not touch it.
void ScrollView::beginTracking(Touch* touch)
{
    // A new touch cuts the inertia and any settle short, without the call.
    stopDeceleration();
    animating_ = false;
    trackedTouch_ = touch;
    touchStart_ = touch->getLocation();
    touchMoved_ = false;
    touchTravel_ = 0.0f;
    sinceLastMove_ = 0.0f;
    scrollDistance_ = Vec2();
    onDragBegan(touch);
}

void ScrollView::trackMove(Touch* touch)
{
    // Keeps the furthest distance from the start, so moving back does not lower it.
    touchTravel_ = std::max(touchTravel_, touch->getLocation().distance(touchStart_));
    // Both points go to node space, so the content follows the finger in a scaled view too: at
    // scale 2, a finger step of 20 moves it by 10.
    const Vec2 now = convertToNodeSpace(touch->getLocation());
    const Vec2 before = convertToNodeSpace(touch->getPreviousLocation());
    Vec2 delta = now - before;
    if (direction_ == Direction::VERTICAL || direction_ == Direction::NONE) {
        delta.x = 0.0f;
    }
    if (direction_ == Direction::HORIZONTAL || direction_ == Direction::NONE) {
        delta.y = 0.0f;
    }
    // Movement across the scroll direction was zeroed above, so a sideways drag on a vertical view
    // does not count as a scroll.
    if (delta != Vec2()) {
        touchMoved_ = true;
        sinceLastMove_ = 0.0f;
        Vec2 target = getContentOffset() + delta;
        if (!bounce_) {
            target = clampToRange(target);
        }
        // Has to be read before the container moves, or it would be zero. As it comes from the
        // clamped target, pushing against an end without bounce leaves no speed for a fling.
        scrollDistance_ = target - getContentOffset();
        moveContainer(target);
    }
    onDragMoved(touch);
}

void ScrollView::endTracking(Touch* touch)
{
    // trackedTouch_ may hold the last reference, and onDragEnded still needs the touch after the
    // reset.
    RefPtr<Touch> keep(touch);
    trackedTouch_.reset();
    ownsTouch_ = false;
    const bool moved = touchMoved_;
    touchMoved_ = false;
    if (moved) {
        if (inertia_) {
            if (sinceLastMove_ > kInertiaHoldLimit) {
                scrollDistance_ = Vec2(); // the finger stopped before it let go
            }
            // Set even when the distance was just zeroed: the next step then finds no speed,
            // settles and runs the stop callback, so that call comes in either case.
            decelerating_ = true;
        } else {
            // No inertia: the rest comes at once.
            settleIntoRange();
            if (decelerationStoppedCallback) {
                const auto call = decelerationStoppedCallback;
                call();
            }
        }
    } else {
        // A touch that did not move may still have cut a settle short, leaving the content out of
        // range.
        settleIntoRange();
    }
    onDragEnded(touch, moved);
}

// --- per frame ---

void ScrollView::step(float dt)
{
    if (trackedTouch_) {
        sinceLastMove_ += dt;
    }
    // A fling comes before an animation; stepDeceleration clears its flag before it starts a
    // settle, which then runs from the next frame.
    if (decelerating_) {
        stepDeceleration(dt);
    } else if (animating_) {
        stepSettle(dt);
    }
}

// scrollDistance_ is treated as travel per 1/60 second. A frame of 1/30 second gives frames = 2,
// so the decay is applied twice and the move covers two such steps, keeping the fling alike at
// different frame rates.
void ScrollView::stepDeceleration(float dt)
{
    const float frames = dt * 60.0f;
    scrollDistance_ *= std::pow(kDecelerationRate, frames);
    Vec2 target = getContentOffset() + scrollDistance_ * frames;
    const Vec2 inRange = clampToRange(target);
    // From -10 with a step of 25 and an upper end of 0, the target is 15. With bounce the content
    // goes to 15 and settles back; without it, it stops at 0. Either way the fling ends here.
    const bool pastEnd = inRange != target;
    if (pastEnd && !bounce_) {
        target = inRange;
    }
    moveContainer(target);
    if (scrollDistance_.length() > kStopSpeed && !pastEnd) {
        return;
    }
    // At rest: settle first, so the offset the callback reads is the unsettled one.
    decelerating_ = false;
    settleIntoRange();
    if (decelerationStoppedCallback) {
        const auto call = decelerationStoppedCallback;
        call();
    }
}

void ScrollView::stopDeceleration()
{
    decelerating_ = false;
    scrollDistance_ = Vec2();
}

// Starts an animation back to the nearest valid offset, or returns false and changes nothing when
// the content is already in range.
bool ScrollView::settleIntoRange()
{
    const Vec2 offset = getContentOffset();
    const Vec2 target = clampToRange(offset);
    if (target == offset) {
        return false;
    }
    startAnimation(target, kSettleDuration);
    return true;
}

// A duration of zero or less jumps to the target, which also keeps stepSettle from dividing by
// zero. Otherwise the current offset is the start, so a new target given midway causes no jump.
void ScrollView::startAnimation(const Vec2& target, float duration)
{
    if (duration <= 0.0f) {
        animating_ = false;
        moveContainer(target);
        return;
    }
    animating_ = true;
    animationFrom_ = getContentOffset();
    animationTo_ = target;
    animationTime_ = 0.0f;
    animationDuration_ = duration;
}

void ScrollView::stepSettle(float dt)
{
    animationTime_ += dt;
    const float t = std::min(1.0f, animationTime_ / animationDuration_);
    // Halfway in time gives 1 - 0.25 = 0.75 of the way: from -640 to -600 the content is then at
    // -610.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t); // ease out
    // The last frame uses the exact target, so no rounding remainder leaves the content slightly
    // out of range.
    const Vec2 offset = t >= 1.0f ? animationTo_ : animationFrom_ + (animationTo_ - animationFrom_) * eased;
    container_->setPosition(offset);
    // Cleared before the notification, so an animation started from onContentOffsetChanged is not
    // switched off again.
    if (t >= 1.0f) {
        animating_ = false;
    }
    onContentOffsetChanged();
}

// --- drawing ---

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform)
{
    if (!isVisible()) {
        return;
    }
    Layout::visit(renderer, parentTransform);
    // Drawn after the content, so the bars lie on top of it.
    if (scrollBarEnabled_) {
        drawScrollBars(renderer, parentTransform.concat(getNodeToParentTransform()));
    }
}

void ScrollView::drawScrollBars(Renderer& renderer, const AffineTransform& transform)
{
    const Size& view = getContentSize();
    const Size& content = container_->getContentSize();
    // The bar fades with the view: opacity 128 in a view displayed at 128 gives 128 * 128 / 255 =
    // 64.
    const Color4B color(scrollBarColor_,
                        static_cast<uint8_t>(scrollBarOpacity_ * getDisplayedOpacity() / 255));
    const Vec2 offset = getContentOffset();
    // Requiring content larger than the view also keeps the division for progress away from zero.
    if ((direction_ == Direction::VERTICAL || direction_ == Direction::BOTH) &&
        content.height > view.height) {
        // With a view of 400, content of 1000 and a corner of 10, the track is 380 and the bar 152
        // long. Its top lies at 390 for offset -600 and at 162 for offset 0, where the bar ends 10
        // above the lower edge. The clamp on progress holds the bar in its track during a bounce.
        const float track = view.height - 2.0f * verticalBarCorner_.y;
        const float length = std::max(scrollBarWidth_, track * view.height / content.height);
        // 0 at the top of the content, 1 at its bottom.
        const float progress =
            std::clamp((offset.y - minContainerOffset().y) / (content.height - view.height), 0.0f, 1.0f);
        const float top = view.height - verticalBarCorner_.y - (track - length) * progress;
        renderer.drawSolidRect(transform,
                               Rect(view.width - verticalBarCorner_.x - scrollBarWidth_ / 2.0f, top - length,
                                    scrollBarWidth_, length),
                               color);
    }
    if ((direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH) &&
        content.width > view.width) {
        const float track = view.width - 2.0f * horizontalBarCorner_.x;
        const float length = std::max(scrollBarWidth_, track * view.width / content.width);
        // x runs from a negative minimum to 0 at the left end, hence the minus sign: view 300,
        // content 900 and offset -300 give 0.5.
        const float progress = std::clamp(-offset.x / (content.width - view.width), 0.0f, 1.0f);
        const float left = horizontalBarCorner_.x + (track - length) * progress;
        renderer.drawSolidRect(
            transform, Rect(left, horizontalBarCorner_.y - scrollBarWidth_ / 2.0f, length, scrollBarWidth_),
            color);
    }
}

// --- copies ---

Widget* ScrollView::createCloneInstance() const
{
    return ScrollView::create();
}

// Copies settings, content size and offset, but no touch, fling or animation state, so a clone
// starts at rest. The position is set directly, without onContentOffsetChanged.
void ScrollView::copySpecialProperties(const Widget* source)
{
    Layout::copySpecialProperties(source);
    if (const auto* view = dynamic_cast<const ScrollView*>(source)) {
        direction_ = view->direction_;
        bounce_ = view->bounce_;
        inertia_ = view->inertia_;
        scrollBarEnabled_ = view->scrollBarEnabled_;
        scrollBarColor_ = view->scrollBarColor_;
        scrollBarOpacity_ = view->scrollBarOpacity_;
        scrollBarWidth_ = view->scrollBarWidth_;
        verticalBarCorner_ = view->verticalBarCorner_;
        horizontalBarCorner_ = view->horizontalBarCorner_;
        decelerationStoppedCallback = view->decelerationStoppedCallback;
        setInnerContainerSize(view->getInnerContainerSize());
        container_->setPosition(view->getContentOffset());
    }
}

// Goes through the source's content and not its direct children, because the clone's init has
// already made a container; copying the source's would nest a second one. addChild is virtual, so
// a subclass receives the copies through its own version.
void ScrollView::copyClonedChildren(const Widget* source)
{
    if (const auto* view = dynamic_cast<const ScrollView*>(source)) {
        for (Node* child : view->getContentChildren()) {
            if (Node* copy = cloneNode(child)) {
                addChild(copy, child->getLocalZOrder());
            }
        }
    }
}

} // namespace engine
