/*
 * Moves the percentage shown by a node between two values over a duration. The node is reached
 * through a separate interface, so these actions can start on any node, but one without that
 * interface is left unchanged and logged on each update.
 */
#include "engine/actions/ProgressActions.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {
PercentageTarget* percentageOf(Node* node)
{
    // Gives null both for a null node and for one that is no PercentageTarget, so update tests
    // target_ to tell them apart.
    return dynamic_cast<PercentageTarget*>(node);
}
} // namespace

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    return createRef<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float fromPercentage, float toPercentage)
{
    from_ = fromPercentage;
    to_ = toPercentage;
    return initWithDuration(duration);
}

void ProgressFromTo::update(float t)
{
    if (PercentageTarget* target = percentageOf(target_)) {
        target->setPercentage(from_ + (to_ - from_) * t);
    } else if (target_) {
        log("ProgressFromTo: the node shows no percentage; nothing to do");
    }
}

ProgressFromTo* ProgressFromTo::clone() const
{
    return create(duration_, from_, to_);
}

ProgressFromTo* ProgressFromTo::reverse() const
{
    return create(duration_, to_, from_);
}

ProgressTo* ProgressTo::create(float duration, float percentage)
{
    return createRef<ProgressTo>(duration, 0.0f, percentage);
}

void ProgressTo::startWithTarget(Node* target)
{
    ProgressFromTo::startWithTarget(target);
    if (PercentageTarget* shown = percentageOf(target)) {
        // Replaces the 0 passed by create: a node at 40 sent to 100 shows 70 at t = 0.5.
        from_ = shown->getPercentage();
    }
}

ProgressTo* ProgressTo::clone() const
{
    return create(duration_, to_);
}

} // namespace engine
