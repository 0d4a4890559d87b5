/*
 * Moves, scales, rotates and hops a node by interpolation. Each start records the node's values,
 * and each update sets an absolute value computed from that record and t, so frame errors do not
 * add up. As a result, two actions driving the same property at once overwrite each other instead
 * of combining.
 */
#include "engine/actions/TransformActions.h"

#include "engine/core/Node.h"

#include <cmath>

namespace engine {

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    return createRef<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta)
{
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t)
{
    if (target_) {
        target_->setPosition(start_ + delta_ * t);
    }
}

MoveBy* MoveBy::clone() const
{
    return create(duration_, delta_);
}

MoveBy* MoveBy::reverse() const
{
    return create(duration_, -delta_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return createRef<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position)
{
    end_ = position;
    // The distance depends on where the node is, so delta_ stays zero until the action starts.
    return MoveBy::init(duration, Vec2());
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Needs start_ from the base call above. From (10, 0) to (30, 0) this gives (20, 0), which the
    // inherited update applies.
    delta_ = end_ - start_;
}

MoveTo* MoveTo::clone() const
{
    // Passes end_ rather than delta_, so a clone started elsewhere still reaches the same
    // position.
    return create(duration_, end_);
}

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return createRef<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return createRef<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY)
{
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // The update reads only the start and delta values, which lets ScaleBy replace the deltas and
    // keep the same update.
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t)
{
    if (target_) {
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
    }
}

ScaleTo* ScaleTo::clone() const
{
    return create(duration_, endX_, endY_);
}

ScaleBy* ScaleBy::create(float duration, float factor)
{
    return createRef<ScaleBy>(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    return createRef<ScaleBy>(duration, factorX, factorY);
}

void ScaleBy::startWithTarget(Node* target)
{
    // Needed for the start scales. The deltas it computes treat the factors as end scales, so they
    // are replaced below.
    ScaleTo::startWithTarget(target);
    // endX_/endY_ hold the factors here.
    deltaX_ = startX_ * endX_ - startX_;
    // A start scale of 2 with a factor of 1.5 gives a delta of 1, so the scale ends at 3.
    deltaY_ = startY_ * endY_ - startY_;
}

ScaleBy* ScaleBy::clone() const
{
    return create(duration_, endX_, endY_);
}

ScaleBy* ScaleBy::reverse() const
{
    // The reciprocal undoes the factor, so 2 becomes 0.5. A factor of 0 has none, and that axis
    // keeps its scale.
    return create(duration_, endX_ != 0.0f ? 1.0f / endX_ : 1.0f, endY_ != 0.0f ? 1.0f / endY_ : 1.0f);
}

// --- RotateBy / RotateTo ---

RotateBy* RotateBy::create(float duration, float degrees)
{
    return createRef<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees)
{
    delta_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t)
{
    if (target_) {
        target_->setRotation(start_ + delta_ * t);
    }
}

RotateBy* RotateBy::clone() const
{
    return create(duration_, delta_);
}

RotateBy* RotateBy::reverse() const
{
    return create(duration_, -delta_);
}

RotateTo* RotateTo::create(float duration, float degrees)
{
    return createRef<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees)
{
    end_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateTo::update(float t)
{
    if (target_) {
        // Uses the plain difference with no wrap at 360: from 350 to 10 the angle falls by 340
        // rather than rising by 20.
        target_->setRotation(start_ + (end_ - start_) * t);
    }
}

RotateTo* RotateTo::clone() const
{
    return create(duration_, end_);
}

// --- JumpBy ---

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    return createRef<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps)
{
    delta_ = delta;
    height_ = height;
    // Values below 1 become one jump, so there is always an arc.
    jumps_ = jumps < 1 ? 1 : jumps;
    return initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t)
{
    if (!target_) {
        return;
    }
    // Runs from 0 towards 1 once per jump. With two jumps, t = 0.75 gives 1.5 and so a phase of
    // 0.5, the top of the second arc.
    const float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // phase * (1 - phase) peaks at 0.25, so the factor 4 makes the top equal to height_. From t =
    // 1 on there is no lift and the node rests at the end of its path.
    const float lift = t >= 1.0f ? 0.0f : height_ * 4.0f * phase * (1.0f - phase);
    target_->setPosition(start_ + Vec2(delta_.x * t, delta_.y * t + lift));
}

JumpBy* JumpBy::clone() const
{
    return create(duration_, delta_, height_, jumps_);
}

JumpBy* JumpBy::reverse() const
{
    // Only the travel is negated; the arc still rises the same way.
    return create(duration_, -delta_, height_, jumps_);
}

} // namespace engine
