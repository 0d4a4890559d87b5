/*
 * Declares time-curve wrappers for interval actions. The base class starts, stops and updates the
 * wrapped action, and each subclass overrides ease to map linear progress to curved progress. A
 * wrapper is an interval action itself, so it can be wrapped again.
 */
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs an inner action on a reshaped time curve.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    // Called only for t below 1, so a curve need not reach 1 exactly.
    virtual float ease(float t) const = 0;
    RefPtr<ActionInterval> inner_;
};

// t^rate: slow start. Rate 1 is linear.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* inner, float rate);
    bool init(ActionInterval* inner, float rate);
    EaseIn* clone() const override;

protected:
    float ease(float t) const override;

private:
    float rate_ = 1.0f;
};

// t^(1/rate): slow end. Rate 1 is linear.
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* inner, float rate);
    bool init(ActionInterval* inner, float rate);
    EaseOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    float rate_ = 1.0f;
};

// Follows the first quarter of a sine wave: fastest at the start, flattening towards the end.
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* inner);
    EaseSineOut* clone() const override;

protected:
    float ease(float t) const override;
};

// Covers most of the way early, about 97 percent by t = 0.5.
class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* inner);
    EaseExponentialOut* clone() const override;

protected:
    float ease(float t) const override;
};

} // namespace engine
