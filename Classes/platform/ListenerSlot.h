#pragma once

#include <functional>
#include <utility>

// One listener slot of a singleton that outlives screens. The new screen
// is set up before the old one leaves, so a screen clears the slot only while
// it still holds its own registration, named by its owner pointer.
template <typename... Args> class ListenerSlot {
public:
    using Listener = std::function<void(Args...)>;

    // Replaces any earlier listener; the last setter wins.
    void set(const void* owner, Listener listener)
    {
        owner_ = owner;
        listener_ = std::move(listener);
    }
    // Clears the slot when `owner` still holds it; true when it did.
    bool clear(const void* owner)
    {
        if (owner != owner_) {
            return false;
        }
        owner_ = nullptr;
        listener_ = nullptr;
        return true;
    }
    void reset()
    {
        owner_ = nullptr;
        listener_ = nullptr;
    }

    bool isSet() const { return static_cast<bool>(listener_); }
    const void* owner() const { return owner_; }

    // Calls a copy, so a listener may set or clear the slot while it runs.
    void operator()(Args... args) const
    {
        if (listener_) {
            Listener copy = listener_;
            copy(args...);
        }
    }

private:
    const void* owner_ = nullptr;
    Listener listener_;
};
