/*
 * Turns frame times into progress for update(). Starting an action clears its state, each step
 * adds time and passes on a value up to 1, and isDone() then reports the end. Instant actions jump
 * to 1 in a single step.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>

namespace engine {

namespace {
// Frame times add up in float; without slack a 0.3 s action would need a 19th frame at 60 Hz.
constexpr float kTimeSlack = 1e-5f;
} // namespace

bool ActionInterval::initWithDuration(float duration)
{
    duration_ = std::max(0.0f, duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0f;
    stepped_ = false;
}

bool ActionInterval::isDone() const
{
    return stepped_ && elapsed_ + kTimeSlack >= duration_;
}

void ActionInterval::step(float dt)
{
    stepped_ = true;
    elapsed_ += std::max(dt, 0.0f);
    const float t = duration_ <= 0.0f ? 1.0f : std::min(1.0f, elapsed_ / duration_);
    // Uses the same test as isDone(), so the last update gets exactly 1 even if the sum stops at
    // 0.299999.
    update(elapsed_ + kTimeSlack >= duration_ ? 1.0f : t);
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float)
{
    done_ = true;
    update(1.0f);
}

DelayTime* DelayTime::create(float duration)
{
    return createRef<DelayTime>(duration);
}

DelayTime* DelayTime::clone() const
{
    return create(duration_);
}

} // namespace engine
