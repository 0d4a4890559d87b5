/*
 * Keeps a fractional counter and shows it as a whole number. Starting a roll sets the counter, the
 * target and a constant speed, and a scheduled update then moves the counter by the frame time.
 * The update stays scheduled after the target is reached and does nothing there, so the next roll
 * can reuse it.
 */
#include "engine/ui/CountingText.h"

#include <algorithm>
#include <string>

namespace engine {

CountingText* CountingText::create()
{
    return createRef<CountingText>();
}

CountingText* CountingText::create(const std::string& text, const std::string& fontName, float fontSize)
{
    CountingText* widget = create();
    if (widget) {
        widget->setFontName(fontName);
        widget->setFontSize(fontSize);
        widget->setString(text);
    }
    return widget;
}

void CountingText::setString(int value)
{
    shown_ = static_cast<float>(value);
    target_ = value;
    // With the counter equal to the target, an update still scheduled returns at once, which ends
    // a running roll.
    step_ = 0.0f;
    Text::setString(std::to_string(value));
}

void CountingText::rollingNumText(float duration, int to, int from)
{
    // Written as a negated test so that a NaN duration also lands here.
    if (!(duration > 0.0f)) {
        // A roll needs time; without it the only sound answer is the target.
        setString(to);
        return;
    }
    shown_ = static_cast<float>(from);
    target_ = to;
    // Signed units per second: from 10 to 4 over 2 seconds gives -3.
    step_ = static_cast<float>(to - from) / duration;
    if (!isScheduled(kRollKey)) {
        schedule([this](float dt) { updateNumTextRoll(dt); }, kRollKey);
    }
}

void CountingText::rollingNumText(float duration, int to)
{
    // A roll caught at 7.8 restarts from 7, the number on screen.
    rollingNumText(duration, to, static_cast<int>(shown_));
}

void CountingText::updateNumTextRoll(float dt)
{
    if (shown_ == static_cast<float>(target_)) {
        return;
    }
    shown_ += step_ * dt;
    const auto target = static_cast<float>(target_);
    if (step_ > 0.0f) {
        // A long frame can overshoot: 9 plus 5 x 0.5 is 11.5, cut back to a target of 10. Landing
        // exactly on the target is what makes the equality test above succeed next time.
        shown_ = std::min(shown_, target);
    } else if (step_ < 0.0f) {
        shown_ = std::max(shown_, target);
    } else {
        shown_ = target; // no step can reach a target it differs from
    }
    Text::setString(std::to_string(static_cast<int>(shown_)));
}

Widget* CountingText::createCloneInstance() const
{
    return CountingText::create();
}

void CountingText::copySpecialProperties(const Widget* source)
{
    Text::copySpecialProperties(source);
    if (const auto* counting = dynamic_cast<const CountingText*>(source)) {
        shown_ = counting->shown_;
        target_ = counting->target_;
        step_ = 0.0f;
        shown_ = static_cast<float>(target_);
    }
}

} // namespace engine
