/*
 * Wraps an interval action and bends its progress before passing it on. The wrapper takes over the
 * inner action's duration and keeps the time, so the inner action is started, updated and stopped
 * through it but not stepped.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>

namespace engine {

bool ActionEase::init(ActionInterval* inner)
{
    if (!inner) {
        return false;
    }
    inner_ = inner;
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop()
{
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t)
{
    // Pins the end to exactly 1, which a curve can miss: the exponential one gives about 0.999 at
    // t = 1.
    inner_->update(t >= 1.0f ? 1.0f : ease(t));
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate)
{
    return createRef<EaseIn>(inner, rate);
}

bool EaseIn::init(ActionInterval* inner, float rate)
{
    rate_ = rate;
    return ActionEase::init(inner);
}

float EaseIn::ease(float t) const
{
    return std::pow(t, rate_);
}

EaseIn* EaseIn::clone() const
{
    return create(inner_->clone(), rate_);
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate)
{
    return createRef<EaseOut>(inner, rate);
}

bool EaseOut::init(ActionInterval* inner, float rate)
{
    rate_ = rate;
    return ActionEase::init(inner);
}

float EaseOut::ease(float t) const
{
    // A rate of 0 has no reciprocal and falls back to linear. With rate 2, t = 0.25 gives 0.5.
    return rate_ == 0.0f ? t : std::pow(t, 1.0f / rate_);
}

EaseOut* EaseOut::clone() const
{
    return create(inner_->clone(), rate_);
}

EaseSineOut* EaseSineOut::create(ActionInterval* inner)
{
    return createRef<EaseSineOut>(inner);
}

float EaseSineOut::ease(float t) const
{
    // The factor is half of pi, so t from 0 to 1 covers a quarter wave.
    return std::sin(t * 1.57079632679489661923f);
}

EaseSineOut* EaseSineOut::clone() const
{
    return create(inner_->clone());
}

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* inner)
{
    return createRef<EaseExponentialOut>(inner);
}

float EaseExponentialOut::ease(float t) const
{
    // Half of the way is done by t = 0.1, where the power is 2^-1.
    return 1.0f - std::pow(2.0f, -10.0f * t);
}

EaseExponentialOut* EaseExponentialOut::clone() const
{
    return create(inner_->clone());
}

} // namespace engine
