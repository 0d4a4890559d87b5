/*
 * Holds simulated touches and keys in a queue and plays them back in arrival order when the view
 * is polled. Touches pass through one tracker kept across polls, so a press and its later release
 * meet the same state. Keys go straight to the director's event dispatcher.
 */
#include "engine/testing/HeadlessView.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

HeadlessView* HeadlessView::create(const Size& frameSize)
{
    return createRef<HeadlessView>(frameSize);
}

void HeadlessView::queuePress(int id, const Vec2& location)
{
    pending_.push_back({Pending::Kind::Press, id, location, KeyCode::None, false});
}

void HeadlessView::queueMove(int id, const Vec2& location)
{
    pending_.push_back({Pending::Kind::Move, id, location, KeyCode::None, false});
}

void HeadlessView::queueRelease(int id, const Vec2& location)
{
    pending_.push_back({Pending::Kind::Release, id, location, KeyCode::None, false});
}

void HeadlessView::queueCancel(int id)
{
    pending_.push_back({Pending::Kind::Cancel, id, {}, KeyCode::None, false});
}

void HeadlessView::queueKey(KeyCode code, bool pressed)
{
    pending_.push_back({Pending::Kind::Key, 0, {}, code, pressed});
}

void HeadlessView::pollEvents()
{
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    // Made at the first poll with the dispatcher found then, and reused by later polls.
    if (!touches_) {
        touches_ = std::make_unique<TouchTracker>(dispatcher);
    }
    // Emptying the queue first means input queued by a handler during dispatch waits for the next
    // poll and cannot disturb this loop.
    std::deque<Pending> events;
    events.swap(pending_);
    for (const Pending& e : events) {
        switch (e.kind) {
        case Pending::Kind::Press:
            touches_->press(e.id, e.location);
            break;
        case Pending::Kind::Move:
            touches_->move(e.id, e.location);
            break;
        case Pending::Kind::Release:
            touches_->release(e.id, e.location);
            break;
        case Pending::Kind::Cancel:
            touches_->cancel(e.id);
            break;
        case Pending::Kind::Key: {
            EventKeyboard key(e.key, e.pressed);
            dispatcher.dispatchKeyboardEvent(key);
            break;
        }
        }
    }
}

} // namespace engine
