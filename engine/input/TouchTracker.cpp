/*
 * Keeps one Touch object per finger that is down and reports each change as an event holding just
 * that touch. A press stores it, moves update the same object, and release or cancel drops it;
 * apart from a press, calls for a finger that isn't down do nothing.
 */
#include "engine/input/TouchTracker.h"

#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

void TouchTracker::press(int id, const Vec2& location)
{
    if (active_.count(id)) {
        release(id, location); // a lost release: end the old touch first
    }
    RefPtr<Touch> touch(Touch::create(id, location));
    active_[id] = touch;
    EventTouch event(EventTouch::Phase::Began, {touch.get()});
    dispatcher_.dispatchTouchEvent(event);
}

void TouchTracker::move(int id, const Vec2& location)
{
    auto it = active_.find(id);
    if (it == active_.end()) {
        return;
    }
    RefPtr<Touch> touch = it->second;
    if (touch->getLocation() == location) {
        return;
    }
    touch->moveTo(location);
    EventTouch event(EventTouch::Phase::Moved, {touch.get()});
    dispatcher_.dispatchTouchEvent(event);
}

void TouchTracker::release(int id, const Vec2& location)
{
    auto it = active_.find(id);
    if (it == active_.end()) {
        return;
    }
    RefPtr<Touch> touch = it->second;
    // Erased before the dispatch, so callbacks already see the finger as up; the local reference
    // keeps the touch alive.
    active_.erase(it);
    if (touch->getLocation() != location) {
        touch->moveTo(location);
    }
    EventTouch event(EventTouch::Phase::Ended, {touch.get()});
    dispatcher_.dispatchTouchEvent(event);
}

void TouchTracker::cancel(int id)
{
    auto it = active_.find(id);
    if (it == active_.end()) {
        return;
    }
    RefPtr<Touch> touch = it->second;
    active_.erase(it);
    EventTouch event(EventTouch::Phase::Cancelled, {touch.get()});
    dispatcher_.dispatchTouchEvent(event);
}

void TouchTracker::cancelAll()
{
    // Starts from begin() each time, because callbacks may change the map.
    while (!active_.empty()) {
        cancel(active_.begin()->first);
    }
}

} // namespace engine
