#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Implemented by nodes that show a percentage (progress timers, bars).
class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual float getPercentage() const = 0;
    virtual void setPercentage(float percentage) = 0;
};

// Moves a PercentageTarget node from one percentage to another.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool init(float duration, float fromPercentage, float toPercentage);
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

protected:
    float from_ = 0.0f;
    float to_ = 100.0f;
};

// From the percentage the node shows when the action starts.
class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float duration, float percentage);
    void startWithTarget(Node* target) override;
    ProgressTo* clone() const override;
};

} // namespace engine
