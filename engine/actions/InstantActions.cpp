/*
 * Performs one-off effects, a callback or a change to the node, when update is called. The
 * progress argument is ignored, so repeated updates repeat the effect.
 */
#include "engine/actions/InstantActions.h"

#include "engine/core/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> callback)
{
    return createRef<CallFunc>(std::move(callback));
}

bool CallFunc::init(std::function<void()> callback)
{
    callback_ = std::move(callback);
    return true;
}

void CallFunc::update(float)
{
    // Calling an empty std::function would throw.
    if (callback_) {
        const auto callback = callback_; // the call may stop this very action
        callback();
    }
}

CallFunc* CallFunc::clone() const
{
    // The clone gets a copy of the function, so whatever it captured by pointer or reference is
    // shared.
    return create(callback_);
}

Show* Show::create()
{
    return createRef<Show>();
}

void Show::update(float)
{
    if (target_) {
        target_->setVisible(true);
    }
}

Hide* Hide::create()
{
    return createRef<Hide>();
}

void Hide::update(float)
{
    if (target_) {
        target_->setVisible(false);
    }
}

RemoveSelf* RemoveSelf::create()
{
    return createRef<RemoveSelf>();
}

void RemoveSelf::update(float)
{
    if (target_) {
        target_->removeFromParentAndCleanup(true);
    }
}

} // namespace engine
