#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"

#include <map>

namespace engine {

class EventDispatcher;

// Turns platform presses, drags and releases (by finger id, in design
// space) into touch events with stable Touch objects.
class TouchTracker {
public:
    explicit TouchTracker(EventDispatcher& dispatcher) : dispatcher_(dispatcher) {}

    void press(int id, const Vec2& location);
    void move(int id, const Vec2& location);
    void release(int id, const Vec2& location);
    // The platform took the touch away (e.g. the window lost focus).
    void cancel(int id);
    void cancelAll();
    bool isDown(int id) const { return active_.count(id) != 0; }
    size_t activeCount() const { return active_.size(); }

private:
    EventDispatcher& dispatcher_;
    std::map<int, RefPtr<Touch>> active_;
};

} // namespace engine
