/*
 * Implements the scene tree: ownership of children, transforms, cascading colour and opacity, life
 * on screen, and drawing. A parent retains each child from insertChild() until detachChild() or
 * its own destructor. Entering and leaving spread down the tree through onEnter() and onExit(),
 * which also resume and pause the node's actions, timers and listeners, all held by the Director's
 * services and keyed by the node. Colour and opacity are pushed down when they change, whereas
 * world transforms are computed on request by walking up the parents. visit() sorts children
 * lazily and draws them around their parent.
 */
#include "engine/core/Node.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
// Shared by all parents and raised on each insertion, so a child that is removed and added again
// counts as the newest among siblings of equal z.
uint64_t nextOrderOfArrival = 1;

// Children may be added or removed by the hooks we call; walk a retained copy.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children)
{
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}
} // namespace

Node::Node() = default;

Node* Node::create()
{
    return createRef<Node>();
}

bool Node::init()
{
    return true;
}

Node::~Node()
{
    // A child retained elsewhere outlives this node, so its back pointer is cleared before the
    // reference is dropped. No onExit() or cleanup() reaches the children from here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    // A node may be freed after the Director is gone. Without this check getInstance() would build
    // a new one just to unregister from it.
    if (Director::hasInstance()) {
        Director& director = Director::getInstance();
        director.getActionManager().removeAllActionsFromTarget(this);
        director.getScheduler().unscheduleAllForTarget(this);
        director.getEventDispatcher().removeEventListenersForTarget(this);
    }
}

Scheduler& Node::getScheduler() const
{
    return Director::getInstance().getScheduler();
}
ActionManager& Node::getActionManager() const
{
    return Director::getInstance().getActionManager();
}
EventDispatcher& Node::getEventDispatcher() const
{
    return Director::getInstance().getEventDispatcher();
}

// --- tree ---

void Node::addChild(Node* child)
{
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder)
{
    insertChild(child, localZOrder, 0, false);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    insertChild(child, localZOrder, tag, true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child) {
        child->setName(name);
    }
    insertChild(child, localZOrder, 0, false);
}

// A null child, the node itself and a child that still has a parent are refused. The existing tag
// is overwritten just for the overload that takes one.
void Node::insertChild(Node* child, int localZOrder, int tag, bool setTagValue)
{
    if (!child || child == this) {
        return;
    }
    if (child->parent_) {
        log("Node::addChild: the child already has a parent; ignored");
        return;
    }
    child->retain();
    children_.push_back(child);
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    if (setTagValue) {
        child->tag_ = tag;
    }
    childrenSorted_ = false;
    // The child takes on the parent's tint before it enters. 255 and white are the neutral values
    // for a parent that does not cascade, as they leave the child's own values unchanged.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    // Entering comes last, so the child's onEnter() already finds its parent, order and colours
    // set. Under a parent that is not running, the child waits for the parent's onEnter().
    if (running_) {
        child->onEnter();
    }
}

// The first match in children_ wins. With duplicate tags the answer can change once
// sortAllChildren() has reordered the list.
Node* Node::getChildByTag(int tag) const
{
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByPath(const std::string& path) const
{
    // Goes down one name per step: "a/b" looks up "a" here and then "b" below it. Empty steps are
    // skipped, so "a//b" and "a/b/" reach the same node. A missing name makes current null and
    // ends the loop.
    const Node* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string step =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!step.empty()) {
            current = current->getChildByName(step);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    // A path without any name, such as "" or "/", never left this node and gives null rather than
    // the node itself.
    return const_cast<Node*>(current == this ? nullptr : current);
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanupChild)
{
    if (parent_) {
        parent_->removeChild(this, cleanupChild);
    }
}

void Node::removeChild(Node* child, bool cleanupChild)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        detachChild(child, static_cast<size_t>(it - children_.begin()), cleanupChild);
    }
}

void Node::detachChild(Node* child, size_t index, bool cleanupChild)
{
    RefPtr<Node> keep(child); // hooks below may drop the last other reference
    // The child leaves the list before its hooks run, while the index still fits. Its parent_
    // stays set until they are done, so the hooks can still reach the parent, and adding the child
    // elsewhere from within them is refused.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    if (child->running_) {
        child->onExit();
    }
    if (cleanupChild) {
        child->cleanup();
    }
    child->parent_ = nullptr;
    // Gives back the reference taken in insertChild(); keep still holds the child until the
    // function returns.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupChild)
{
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanupChild);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanupChild)
{
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanupChild);
    }
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanupChildren)
{
    // The list is read afresh on each pass because hooks may change it. A child added by a hook is
    // therefore removed as well.
    while (!children_.empty()) {
        detachChild(children_.back(), children_.size() - 1, cleanupChildren);
    }
}

void Node::setLocalZOrder(int z)
{
    if (z == localZOrder_) {
        return;
    }
    localZOrder_ = z;
    // Just marks the order as stale; the sort waits for the parent's next visit(), so many changes
    // in one frame cost one sort.
    if (parent_) {
        parent_->childrenSorted_ = false;
    }
}

void Node::sortAllChildren()
{
    if (childrenSorted_) {
        return;
    }
    // Orders by z, then by arrival. Children with (z, arrival) of (1, 5), (0, 9) and (1, 2) end up
    // as (0, 9), (1, 2), (1, 5).
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

// --- geometry ---

void Node::setPosition(const Vec2& position)
{
    position_ = position;
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    anchorPoint_ = anchor;
    onTransformChanged();
}

Vec2 Node::getAnchorPointInPoints() const
{
    const Size& size = getContentSize();
    return {anchorPoint_.x * size.width, anchorPoint_.y * size.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    ignoreAnchorForPosition_ = ignore;
}

void Node::setContentSize(const Size& size)
{
    // An unchanged size returns early, so onTransformChanged() is not called for it.
    if (size == contentSize_) {
        return;
    }
    contentSize_ = size;
    onTransformChanged();
}

void Node::setScale(float scale)
{
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    onTransformChanged();
}

void Node::setScaleX(float scaleX)
{
    setScale(scaleX, scaleY_);
}

void Node::setScaleY(float scaleY)
{
    setScale(scaleX_, scaleY);
}

void Node::setRotation(float degrees)
{
    rotation_ = degrees;
}

// --- colour and opacity ---

void Node::setOpacity(uint8_t opacity)
{
    // The node's own opacity is kept apart from the displayed one, so it survives any change in
    // the parent and can be combined again.
    realOpacity_ = opacity;
    const uint8_t parentOpacity =
        parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : static_cast<uint8_t>(255);
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The product is computed as int, so it does not overflow a byte, and the division rounds
    // down: 128 under a parent showing 128 gives 16384 / 255 = 64.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (cascadeOpacity_) {
        for (Node* child : children_) {
            child->updateDisplayedOpacity(displayedOpacity_);
        }
    }
}

void Node::setColor(const Color3B& color)
{
    realColor_ = color;
    const Color3B parentColor =
        parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    // Each channel is scaled by the parent's: (255, 128, 0) under a parent showing (128, 128, 128)
    // becomes (128, 64, 0).
    displayedColor_ = Color3B(static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                              static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                              static_cast<uint8_t>(realColor_.b * parentColor.b / 255));
    if (cascadeColor_) {
        for (Node* child : children_) {
            child->updateDisplayedColor(displayedColor_);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (cascadeOpacity_ == enabled) {
        return;
    }
    cascadeOpacity_ = enabled;
    // Children are recomputed in both directions, since switching off would otherwise leave the
    // old fade in them. A child of 200 under a displayed 128 shows 100 while cascading and 200
    // again afterwards.
    for (Node* child : children_) {
        child->updateDisplayedOpacity(enabled ? displayedOpacity_ : static_cast<uint8_t>(255));
    }
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (cascadeColor_ == enabled) {
        return;
    }
    cascadeColor_ = enabled;
    for (Node* child : children_) {
        child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
    }
}

// --- transforms ---

AffineTransform Node::getNodeToParentTransform() const
{
    // The rightmost matrix acts on a point first. Take a 100 x 40 node at (200, 100) with a
    // centred anchor of (50, 20), unrotated at scale 1: its origin lands at (150, 80), or at (200,
    // 100) when the anchor is ignored. At scale 2 the origins become (100, 60) and (150, 80), as
    // the node grows about its anchor.
    const Vec2 anchor = getAnchorPointInPoints();
    // Place the anchor at the position, then scale and rotate about it.
    AffineTransform t = AffineTransform::translation(position_.x, position_.y)
                            .concat(AffineTransform::rotationDegrees(rotation_))
                            .concat(AffineTransform::scale(scaleX_, scaleY_));
    if (!ignoreAnchorForPosition_) {
        t = t.concat(AffineTransform::translation(-anchor.x, -anchor.y));
    } else {
        // Ignoring the anchor for position means the origin sits at the position;
        // rotation and scale still turn about the anchor.
        t = AffineTransform::translation(position_.x + anchor.x, position_.y + anchor.y)
                .concat(AffineTransform::rotationDegrees(rotation_))
                .concat(AffineTransform::scale(scaleX_, scaleY_))
                .concat(AffineTransform::translation(-anchor.x, -anchor.y));
    }
    return t;
}

AffineTransform Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform goes in front, so a point passes through the nearest parent first
    // and the root last. Nothing is cached, so the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) {
        t = p->getNodeToParentTransform().concat(t);
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // Measures from the anchor instead of the origin: with an anchor of (50, 20), the node point
    // (60, 30) becomes (10, 10).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const
{
    const Size& size = getContentSize();
    // The result is in the parent's coordinates, not the world's.
    return getNodeToParentTransform().apply(Rect(0, 0, size.width, size.height));
}

// --- life on screen ---

void Node::onEnter()
{
    // Set before the children are walked, so a child added by one of their hooks enters through
    // insertChild(). The checks below skip children that a hook has moved away or already entered.
    running_ = true;
    for (auto& child : snapshot(children_)) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
    resume();
}

void Node::onExit()
{
    // Pausing leaves paused_ set, so whatever is scheduled or run on the node while it is off
    // screen also starts paused. The resume() in onEnter() starts it again.
    pause();
    running_ = false;
    for (auto& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
}

// Drops actions, callbacks and listeners for good, throughout the subtree. A node removed without
// cleanup keeps them paused instead and picks them up when it enters again.
void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    getEventDispatcher().removeEventListenersForTarget(this);
    for (auto& child : snapshot(children_)) {
        child->cleanup();
    }
}

// --- scheduling ---

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    // Before the node has entered, the update is registered paused, so init() code may schedule
    // early and nothing fires until onEnter() resumes it. The lambda holds a bare this, which is
    // why the destructor must unschedule.
    getScheduler().scheduleUpdate(this, priority, !running_ || paused_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate()
{
    getScheduler().unscheduleUpdate(this);
}

// Empty by default; a subclass that overrides it must also call scheduleUpdate() to be stepped.
void Node::update(float)
{
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key)
{
    schedule(callback, 0.0f, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    schedule(callback, interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key)
{
    getScheduler().schedule(callback, this, interval, repeat, delay, !running_ || paused_, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key)
{
    getScheduler().schedule(callback, this, 0.0f, 0, delay, !running_ || paused_, key);
}

void Node::unschedule(const std::string& key)
{
    getScheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks()
{
    getScheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const
{
    return getScheduler().isScheduled(key, this);
}

// --- actions ---

Action* Node::runAction(Action* action)
{
    // Follows the same rule as scheduling: an action run on a node that is off screen or paused
    // waits for resume().
    getActionManager().addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions()
{
    getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    // Only the action is passed on, not this node, unlike in the calls by tag.
    getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    getActionManager().removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    getActionManager().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const
{
    return getActionManager().getNumberOfRunningActionsInTarget(this);
}

void Node::pause()
{
    // Remembered so that later schedules and actions start paused too. Children are not touched;
    // onExit() reaches them through its own walk.
    paused_ = true;
    getActionManager().pauseTarget(this);
    getScheduler().pauseTarget(this);
    getEventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume()
{
    paused_ = false;
    getActionManager().resumeTarget(this);
    getScheduler().resumeTarget(this);
    getEventDispatcher().resumeEventListenersForTarget(this);
}

// --- user values ---

void Node::setUserValue(const std::string& key, float value)
{
    // A linear search keeps keys unique: a second call with the same key overwrites the value in
    // place.
    for (auto& entry : userValues_) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    userValues_.emplace_back(key, value);
}

bool Node::hasUserValue(const std::string& key) const
{
    for (const auto& entry : userValues_) {
        if (entry.first == key) {
            return true;
        }
    }
    return false;
}

// A stored value equal to the fallback looks the same as a missing one; hasUserValue() tells them
// apart.
float Node::getUserValue(const std::string& key, float fallback) const
{
    for (const auto& entry : userValues_) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return fallback;
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform)
{
    // A hidden node skips its whole subtree, including children that are themselves visible.
    if (!visible_) {
        return;
    }
    const AffineTransform transform = parentTransform.concat(getNodeToParentTransform());
    // The two loops rely on ascending z. With children at -2, -1, 0 and 3, the first two are drawn
    // behind this node, then the node itself, then 0 and 3 on top.
    sortAllChildren();
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, transform);
    }
    draw(renderer, transform);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, transform);
    }
}

void Node::draw(Renderer&, const AffineTransform&)
{
}

} // namespace engine
