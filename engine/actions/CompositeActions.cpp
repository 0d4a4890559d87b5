/*
 * Drives child actions from one parent: in order, side by side, a fixed number of times or without
 * end. The timed groups turn the parent's progress into seconds and give each child its own
 * progress from 0 to 1, with a final update(1) and a stop when its span is over. A child may run
 * code that stops the parent, so the loops test target_ again before they go on. Copies are built
 * from cloned or reversed children, so they share no running state with the original.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<FiniteTimeAction*> clones(const std::vector<RefPtr<FiniteTimeAction>>& actions)
{
    std::vector<FiniteTimeAction*> result;
    for (const auto& action : actions) {
        result.push_back(action->clone());
    }
    return result;
}

std::vector<FiniteTimeAction*> reversedClones(const std::vector<RefPtr<FiniteTimeAction>>& actions)
{
    std::vector<FiniteTimeAction*> result;
    // Walks backwards as well as reversing each child: A then B becomes B reversed, then A
    // reversed, so the last step is undone first.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        result.push_back((*it)->reverse());
    }
    return result;
}

// Gives a child its progress within its own span.
void updateChild(FiniteTimeAction& action, float localTime)
{
    const float d = action.getDuration();
    // A child without length goes straight to its end, which also avoids a division by zero.
    // Otherwise 0.5 s into a 2 s child gives 0.25.
    action.update(d <= 0.0f ? 1.0f : std::clamp(localTime / d, 0.0f, 1.0f));
}
} // namespace

// --- Sequence ---

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions)
{
    return createRef<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions)
{
    float total = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action) {
            continue;
        }
        actions_.emplace_back(action);
        // Grows in step with actions_, so one index serves both. Children of 1, 2 and 3 s start at
        // 0, 1 and 3.
        starts_.push_back(total);
        total += action->getDuration();
    }
    return !actions_.empty() && initWithDuration(total);
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The first child is started by the first update, on the same path as the later ones.
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::update(float t)
{
    const float now = t * duration_;
    // One long frame can pass several children, so each one passed is finished before the running
    // one is placed. With children of 1 s and 2 s and now = 1.5, the first ends and the second
    // starts at progress 0.25.
    while (current_ < actions_.size()) {
        FiniteTimeAction& action = *actions_[current_];
        if (!currentStarted_) {
            action.startWithTarget(target_);
            currentStarted_ = true;
        }
        const float end = starts_[current_] + action.getDuration();
        const bool last = current_ + 1 == actions_.size();
        // The last child also ends on t >= 1, because rounding can leave now just below its end. A
        // child of zero length is passed in the same update.
        if (now < end && !(last && t >= 1.0f)) {
            updateChild(action, now - starts_[current_]);
            return;
        }
        action.update(1.0f);
        action.stop();
        ++current_;
        currentStarted_ = false;
        if (!target_) {
            return; // a child removed our node or stopped us
        }
    }
}

void Sequence::stop()
{
    // Children before current_ were already stopped in update, and those after it have not
    // started.
    if (current_ < actions_.size() && currentStarted_) {
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

Sequence* Sequence::clone() const
{
    return createWithVector(clones(actions_));
}

Sequence* Sequence::reverse() const
{
    return createWithVector(reversedClones(actions_));
}

// --- Spawn ---

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions)
{
    return createRef<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions)
{
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (action) {
            actions_.emplace_back(action);
            longest = std::max(longest, action->getDuration());
        }
    }
    return !actions_.empty() && initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Marks every child as unfinished, so a restarted group runs them all again.
    finished_.assign(actions_.size(), false);
    for (auto& action : actions_) {
        action->startWithTarget(target);
    }
}

void Spawn::update(float t)
{
    const float now = t * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) {
            continue;
        }
        FiniteTimeAction& action = *actions_[i];
        // A shorter child ends at its own duration: with children of 1 s and 4 s, t = 0.25
        // finishes the first and puts the second at 0.25. finished_ then keeps later updates away
        // from the first.
        if (now >= action.getDuration() || t >= 1.0f) {
            action.update(1.0f);
            action.stop();
            finished_[i] = true;
        } else {
            updateChild(action, now);
        }
    }
}

void Spawn::stop()
{
    for (size_t i = 0; i < actions_.size(); ++i) {
        // finished_ is empty until the first start, so the size test keeps an earlier stop from
        // reading past its end.
        if (i < finished_.size() && !finished_[i]) {
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

Spawn* Spawn::clone() const
{
    return createWithVector(clones(actions_));
}

Spawn* Spawn::reverse() const
{
    std::vector<FiniteTimeAction*> reversed;
    for (const auto& action : actions_) {
        reversed.push_back(action->reverse());
    }
    return createWithVector(reversed);
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    return createRef<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times)
{
    if (!action || times == 0) {
        return false;
    }
    inner_ = action;
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // Each round starts the inner action afresh, so a relative move continues from where the last
    // round left the node.
    inner_->startWithTarget(target);
}

void Repeat::update(float t)
{
    const float innerDuration = inner_->getDuration();
    const float now = t * duration_;
    // Finish every round whose end we have passed, then place the running one.
    while (completed_ < times_ && target_) {
        const float roundEnd = innerDuration * static_cast<float>(completed_ + 1);
        const bool lastRound = completed_ + 1 == times_;
        // With an inner duration of 1 s and three rounds, now = 2.5 finishes two and places the
        // third at 0.5. A zero-length inner action never enters this branch, so its rounds all run
        // in one update.
        if (now < roundEnd && !(lastRound && t >= 1.0f) && innerDuration > 0.0f) {
            updateChild(*inner_, now - innerDuration * static_cast<float>(completed_));
            return;
        }
        inner_->update(1.0f);
        inner_->stop();
        ++completed_;
        if (completed_ < times_ && target_) {
            inner_->startWithTarget(target_);
        }
    }
}

bool Repeat::isDone() const
{
    // Completed rounds count even if the base class's own test does not yet report the end.
    return completed_ >= times_ || ActionInterval::isDone();
}

void Repeat::stop()
{
    if (completed_ < times_) {
        inner_->stop();
    }
    ActionInterval::stop();
}

Repeat* Repeat::clone() const
{
    return create(inner_->clone(), times_);
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return createRef<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action)
{
    if (!action) {
        return false;
    }
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    // Here the inner action advances by frame time itself, while the timed groups set their
    // children's progress through update.
    inner_->step(dt);
    if (inner_->isDone() && target_) {
        // Carry the time past the end into the next round, once.
        const float overshoot = std::max(0.0f, inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target_);
        // With a 1 s round and 1.2 s elapsed, the next round begins 0.2 s in.
        if (overshoot > 0.0f && inner_->getDuration() > 0.0f) {
            inner_->step(overshoot);
        }
    }
}

void RepeatForever::stop()
{
    inner_->stop();
    Action::stop();
}

RepeatForever* RepeatForever::clone() const
{
    return create(inner_->clone());
}

} // namespace engine
