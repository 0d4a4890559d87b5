/*
 * Hands touch and key events to registered listeners. Each dispatch takes a sorted snapshot of one
 * kind of listener from orderedListeners() and calls them in turn, testing isDispatchable() again
 * before each call because an earlier callback may have changed the answer. Touches go to the
 * one-by-one listeners first: accepting a touch as it begins claims its later phases, and a
 * swallowing claimer also takes it off the remaining list. What is left then goes to the
 * all-at-once listeners. The snapshots hold references, so a listener removed during a dispatch
 * stays alive until the dispatch is done with it.
 */
#include "engine/input/EventDispatcher.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Event.h"
#include "engine/input/Touch.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {

// Visit order of the visible nodes of the running scene; later draws on top.
void collectDrawOrder(Node* node, std::unordered_map<const Node*, size_t>& order)
{
    // Returning here skips the whole subtree, so a visible child of a hidden parent gets no index
    // and counts as hidden too.
    if (!node->isVisible()) {
        return;
    }
    // Sorting puts the negative z children at the front, which the two loops below rely on.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collectDrawOrder(children[i], order);
    }
    // With leaf children at z -1 and 2, the first child gets 0, this node 1 and the second child
    // 2, the same order in which they are drawn.
    order[node] = order.size();
    for (; i < children.size(); ++i) {
        collectDrawOrder(children[i], order);
    }
}

template <typename List> bool removeTouch(List& touches, Touch* touch)
{
    auto it = std::find(touches.begin(), touches.end(), touch);
    if (it == touches.end()) {
        return false;
    }
    touches.erase(it);
    return true;
}

} // namespace

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    return createRef<EventListenerTouchOneByOne>();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    return createRef<EventListenerTouchAllAtOnce>();
}

EventListenerKeyboard* EventListenerKeyboard::create()
{
    return createRef<EventListenerKeyboard>();
}

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    // A listener can outlive the dispatcher if something else retains it, so its registered flag
    // and node are reset here.
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!listener || !node) {
        return;
    }
    if (listener->registered_) {
        log("EventDispatcher: a listener can be added only once");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // On a node that is not running yet, the listener gets no events until
    // resumeEventListenersForTarget() is called for that node.
    listener->paused_ = !node->isRunning();
    listener->sequence_ = nextSequence_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority)
{
    if (!listener) {
        return;
    }
    // Negative priorities run before the scene-graph listeners and positive ones after them; 0
    // would name neither side, so it is refused.
    if (listener->registered_ || priority == 0) {
        log("EventDispatcher: a fixed-priority listener needs a priority other than 0 and one registration");
        return;
    }
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    listener->sequence_ = nextSequence_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) {
        return;
    }
    RefPtr<EventListener> keep = *it; // a callback of this listener may be running
    // Clearing the flag makes a dispatch in progress skip this listener in its snapshot. It also
    // allows the listener to be added again later.
    keep->registered_ = false;
    keep->node_ = nullptr;
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node)
{
    std::vector<RefPtr<EventListener>> kept;
    for (auto& listener : listeners_) {
        if (listener->node_ == node) {
            listener->registered_ = false;
            listener->node_ = nullptr;
        } else {
            kept.push_back(listener);
        }
    }
    // After the swap, kept holds the old list, so the removed listeners are released only once
    // listeners_ is complete again.
    listeners_.swap(kept);
}

void EventDispatcher::removeAllEventListeners()
{
    for (auto& listener : listeners_) {
        listener->registered_ = false;
        listener->node_ = nullptr;
    }
    listeners_.clear();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node)
{
    for (auto& listener : listeners_) {
        if (listener->node_ == node) {
            listener->paused_ = true;
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node)
{
    for (auto& listener : listeners_) {
        if (listener->node_ == node) {
            listener->paused_ = false;
        }
    }
}

// Covers only the listener's own state; whether its node is drawn is judged in orderedListeners().
bool EventDispatcher::isDispatchable(const EventListener& listener) const
{
    return listener.registered_ && listener.enabled_ && !listener.paused_;
}

// Builds the call order: negative fixed priorities, scene-graph listeners from the topmost node
// down, positive fixed priorities, then the hidden ones if asked for. With fixed priorities 3, -1
// and -5, and node A drawn before node B, the result is -5, -1, B, A, 3.
std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(EventListener::Kind kind,
                                                                     bool includeHidden) const
{
    std::vector<RefPtr<EventListener>> fixedNegative, sceneGraph, fixedPositive, hiddenListeners;
    for (const auto& listener : listeners_) {
        if (listener->kind_ != kind || !isDispatchable(*listener)) {
            continue;
        }
        if (listener->node_) {
            sceneGraph.push_back(listener);
        } else if (listener->fixedPriority_ < 0) {
            fixedNegative.push_back(listener);
        } else {
            fixedPositive.push_back(listener);
        }
    }
    auto byPriority = [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_
                                                      : a->sequence_ < b->sequence_;
    };
    std::stable_sort(fixedNegative.begin(), fixedNegative.end(), byPriority);
    std::stable_sort(fixedPositive.begin(), fixedPositive.end(), byPriority);

    if (!sceneGraph.empty()) {
        std::unordered_map<const Node*, size_t> order;
        // With no running scene the map stays empty, and every scene-graph listener counts as
        // hidden.
        if (Scene* scene = Director::getInstance().getRunningScene()) {
            collectDrawOrder(scene, order);
        }
        // Only listeners of nodes drawn in the running scene take part,
        // unless asked for the hidden ones too (they go last).
        auto hiddenStart =
            std::stable_partition(sceneGraph.begin(), sceneGraph.end(),
                                  [&](const RefPtr<EventListener>& l) { return order.count(l->node_) != 0; });
        std::vector<RefPtr<EventListener>> hidden(hiddenStart, sceneGraph.end());
        sceneGraph.erase(hiddenStart, sceneGraph.end());
        if (includeHidden) {
            hiddenListeners.swap(hidden);
        }
        // Only nodes present in the map are left by now, so order[] finds an index and never
        // inserts one. The larger index, drawn later, comes first; listeners on the same node run
        // in the order they were added.
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                         [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                             const size_t oa = order[a->node_];
                             const size_t ob = order[b->node_];
                             return oa != ob ? oa > ob : a->sequence_ < b->sequence_;
                         });
    }

    std::vector<RefPtr<EventListener>> result = std::move(fixedNegative);
    result.insert(result.end(), sceneGraph.begin(), sceneGraph.end());
    result.insert(result.end(), fixedPositive.begin(), fixedPositive.end());
    result.insert(result.end(), hiddenListeners.begin(), hiddenListeners.end());
    return result;
}

void EventDispatcher::dispatchTouchEvent(EventTouch& event)
{
    if (!enabled_) {
        return;
    }
    // Counts the events that get past the enabled_ check, whether or not a listener is called.
    ++dispatchCount_;
    // Keep the touches alive: a callback may end the scene that made them.
    std::vector<RefPtr<Touch>> keep(event.getTouches().begin(), event.getTouches().end());
    // Swallowed touches are taken out of this copy only; event.getTouches() still lists them all,
    // even for the all-at-once listeners.
    std::vector<Touch*> remaining = event.getTouches();
    dispatchOneByOne(event, remaining);
    if (!remaining.empty()) {
        dispatchAllAtOnce(event, remaining);
    }
}

void EventDispatcher::dispatchOneByOne(EventTouch& event, std::vector<Touch*>& remaining)
{
    // New touches go only to what is drawn; a touch already claimed reaches
    // its claimer to the end even if that node was hidden meanwhile.
    const auto listeners =
        orderedListeners(EventListener::Kind::TouchOneByOne, event.getPhase() != EventTouch::Phase::Began);
    if (listeners.empty()) {
        return;
    }
    // Walks a copy, because swallowing a touch erases it from remaining inside the loop.
    const std::vector<Touch*> touches = remaining;
    for (Touch* touch : touches) {
        for (const auto& base : listeners) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base.get());
            if (!isDispatchable(*listener)) {
                continue; // removed or paused by an earlier callback
            }
            event.setCurrentTarget(listener->node_);
            bool claimedNow = false;
            switch (event.getPhase()) {
            case EventTouch::Phase::Began:
                if (const auto began = listener->onTouchBegan; began && began(touch, &event)) {
                    // If the handler unregistered its own listener, no claim is stored, since
                    // later phases would not be delivered to it. The touch still counts as claimed
                    // for this phase and can be swallowed.
                    if (listener->isRegistered()) {
                        listener->claimed_.push_back(touch);
                    }
                    claimedNow = true;
                }
                break;
            // Moves reach only listeners that claimed the touch. Several can hold a claim on the
            // same touch when those called earlier do not swallow.
            case EventTouch::Phase::Moved:
                if (std::find(listener->claimed_.begin(), listener->claimed_.end(), touch) !=
                    listener->claimed_.end()) {
                    claimedNow = true;
                    if (const auto moved = listener->onTouchMoved) {
                        moved(touch, &event);
                    }
                }
                break;
            case EventTouch::Phase::Ended:
            case EventTouch::Phase::Cancelled:
                // Tests for the claim and releases it in one step, before the handler runs and
                // even when no handler is set, so the claim does not outlast the touch.
                if (removeTouch(listener->claimed_, touch)) {
                    claimedNow = true;
                    const auto& handler = event.getPhase() == EventTouch::Phase::Ended
                                              ? listener->onTouchEnded
                                              : listener->onTouchCancelled;
                    if (handler) {
                        const auto call = handler; // the listener may drop its handlers inside
                        call(touch, &event);
                    }
                }
                break;
            }
            // Stops the touch from reaching listeners further down and the all-at-once ones. If
            // touches 1 and 2 arrive together and 1 is swallowed, the all-at-once handlers get
            // only 2. A claimer without a handler for this phase swallows just the same.
            if (claimedNow && listener->isSwallowTouches()) {
                removeTouch(remaining, touch);
                break;
            }
        }
    }
    // The event names a node only during a call; otherwise it would go on pointing to the last
    // listener's node.
    event.setCurrentTarget(nullptr);
}

// There are no claims here: each dispatchable listener with a handler for the phase gets all the
// remaining touches in one call, and none can keep them from the next.
void EventDispatcher::dispatchAllAtOnce(EventTouch& event, const std::vector<Touch*>& remaining)
{
    for (const auto& base : orderedListeners(EventListener::Kind::TouchAllAtOnce)) {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base.get());
        if (!isDispatchable(*listener)) {
            continue;
        }
        event.setCurrentTarget(listener->getSceneGraphNode());
        const EventListenerTouchAllAtOnce::Handler* handler = nullptr;
        switch (event.getPhase()) {
        case EventTouch::Phase::Began:
            handler = &listener->onTouchesBegan;
            break;
        case EventTouch::Phase::Moved:
            handler = &listener->onTouchesMoved;
            break;
        case EventTouch::Phase::Ended:
            handler = &listener->onTouchesEnded;
            break;
        case EventTouch::Phase::Cancelled:
            handler = &listener->onTouchesCancelled;
            break;
        }
        if (handler && *handler) {
            // Calling a copy lets the handler replace or clear itself on the listener while it is
            // running.
            const auto call = *handler;
            call(remaining, &event);
        }
    }
    event.setCurrentTarget(nullptr);
}

// Keys are not claimed or swallowed, so a press handled by the topmost listener still reaches the
// ones below it, unless a callback removes, disables or pauses them first.
void EventDispatcher::dispatchKeyboardEvent(EventKeyboard& event)
{
    if (!enabled_) {
        return;
    }
    ++dispatchCount_;
    for (const auto& base : orderedListeners(EventListener::Kind::Keyboard)) {
        auto* listener = static_cast<EventListenerKeyboard*>(base.get());
        if (!isDispatchable(*listener)) {
            continue;
        }
        event.setCurrentTarget(listener->getSceneGraphNode());
        const auto handler = event.isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        if (handler) {
            handler(event.getKeyCode(), &event);
        }
    }
    event.setCurrentTarget(nullptr);
}

} // namespace engine
