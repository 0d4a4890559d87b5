#pragma once

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"

#include <cstdint>
#include <vector>

namespace engine {

class EventKeyboard;
class EventTouch;
class Node;

// Hands touches and keys to listeners: fixed negative priorities first,
// then scene-graph listeners from the topmost node down, then fixed
// positive priorities. Listeners of nodes that are off screen, hidden or
// paused are skipped. Adding or removing listeners (or nodes) inside a
// callback is safe: removed ones get nothing further.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);

    void dispatchTouchEvent(EventTouch& event);
    void dispatchKeyboardEvent(EventKeyboard& event);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    size_t listenerCount() const { return listeners_.size(); }
    // Touch and key events handed in so far (while enabled), to tell
    // whether a poll of the platform's events dispatched anything.
    uint64_t getDispatchCount() const { return dispatchCount_; }

private:
    // Live listeners of one kind, in dispatch order. Scene-graph listeners
    // of nodes not drawn now (hidden) come last when `includeHidden` is set:
    // a touch claimed before its node was hidden must still end.
    std::vector<RefPtr<EventListener>> orderedListeners(EventListener::Kind kind,
                                                        bool includeHidden = false) const;
    bool isDispatchable(const EventListener& listener) const;
    void dispatchOneByOne(EventTouch& event, std::vector<Touch*>& remaining);
    void dispatchAllAtOnce(EventTouch& event, const std::vector<Touch*>& remaining);

    std::vector<RefPtr<EventListener>> listeners_;
    uint64_t nextSequence_ = 1;
    bool enabled_ = true;
    uint64_t dispatchCount_ = 0;
};

} // namespace engine
