#pragma once

#include "engine/core/Action.h"

namespace engine {

// An action that runs over `duration` seconds and maps elapsed time to
// progress t in [0, 1]. Duration 0 completes on its first step.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);

    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return clone(); }

    float getElapsed() const { return elapsed_; }

protected:
    float elapsed_ = 0.0f;
    bool stepped_ = false;
};

// Completes on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return clone(); }

private:
    bool done_ = false;
};

// Waits. Any length above zero ends on a later frame than the one it began.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
};

} // namespace engine
