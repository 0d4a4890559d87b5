/*
 * Animates a node's opacity, colour and visibility from a progress value t. Starting an action
 * reads the node's present state, and each update computes the shown value from that snapshot and
 * t alone, so startWithTarget has to run before update. Clones are rebuilt from the configured
 * duration and settings, without the snapshot.
 */
#include "engine/actions/ColorActions.h"

#include "engine/core/Node.h"

#include <cmath>

namespace engine {

namespace {
uint8_t lerp(uint8_t from, uint8_t to, float t)
{
    // Rounds to the nearest step rather than truncating: 255 to 0 at t = 0.5 gives 127.5, stored
    // as 128. The cast wraps modulo 256, so t has to keep the result within 0..255.
    return static_cast<uint8_t>(std::lround(from + (static_cast<float>(to) - from) * t));
}
} // namespace

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return createRef<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity)
{
    to_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (target_) {
        target_->setOpacity(lerp(from_, to_, t));
    }
}

FadeTo* FadeTo::clone() const
{
    return create(duration_, to_);
}

FadeIn* FadeIn::create(float duration)
{
    return createRef<FadeIn>(duration, static_cast<uint8_t>(255));
}

FadeTo* FadeIn::reverse() const
{
    // The opposite fade runs to 0, not back to the opacity the node had before.
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration)
{
    return createRef<FadeOut>(duration, static_cast<uint8_t>(0));
}

FadeTo* FadeOut::reverse() const
{
    return FadeIn::create(duration_);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    return createRef<TintTo>(duration, Color3B(red, green, blue));
}

bool TintTo::init(float duration, const Color3B& color)
{
    to_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t)
{
    if (target_) {
        target_->setColor(Color3B(lerp(from_.r, to_.r, t), lerp(from_.g, to_.g, t), lerp(from_.b, to_.b, t)));
    }
}

TintTo* TintTo::clone() const
{
    return create(duration_, to_.r, to_.g, to_.b);
}

Blink* Blink::create(float duration, int times)
{
    return createRef<Blink>(duration, times);
}

bool Blink::init(float duration, int times)
{
    // At least one blink, so that update never divides by zero.
    times_ = times < 1 ? 1 : times;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t)
{
    if (!target_) {
        return;
    }
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    const float slice = 1.0f / static_cast<float>(times_);
    // Each slice is hidden in its first half and shown in its second. With times_ = 2 a slice is
    // 0.5, so t = 0.2 is hidden and t = 0.3 is shown.
    target_->setVisible(std::fmod(t, slice) > slice / 2.0f);
}

void Blink::stop()
{
    // An early stop can fall in a hidden half, so visibility is put back here too, before the base
    // class stops.
    if (target_) {
        target_->setVisible(originalVisible_);
    }
    ActionInterval::stop();
}

Blink* Blink::clone() const
{
    return create(duration_, times_);
}

} // namespace engine
