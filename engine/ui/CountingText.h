#pragma once

#include "engine/ui/Text.h"

namespace engine {

// A text label showing a whole number that can roll to a new value: each
// frame it moves by step x dt towards the target (never past it) and shows
// the value cut toward zero. The counter runs under the schedule key
// "updateNumTextRoll" until the label goes away.
class CountingText : public Text {
public:
    static constexpr const char* kRollKey = "updateNumTextRoll";

    static CountingText* create();
    static CountingText* create(const std::string& text, const std::string& fontName, float fontSize);

    using Text::setString;
    // Shows v at once and stops any roll there.
    void setString(int value);
    // Rolls from `from` to `to` over `duration` seconds; the text changes
    // from the next frame on. A duration of 0 or less shows `to` at once.
    void rollingNumText(float duration, int to, int from);
    // Rolls from the number now shown.
    void rollingNumText(float duration, int to);

    float getShownValue() const { return shown_; }
    int getTarget() const { return target_; }
    float getStep() const { return step_; }

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;

private:
    void updateNumTextRoll(float dt);

    float shown_ = 0.0f;
    float step_ = 0.0f;
    int target_ = 0;
};

} // namespace engine
