#pragma once

#include <memory>
#include <utility>

// Lets callbacks that capture a screen learn that it is gone: network and
// host answers can outlive it. Reset on leave, so an answer that comes
// while the screen is merely waiting to be freed is dropped too.
class AliveToken {
public:
    AliveToken() : alive_(std::make_shared<char>(0)) {}

    // A callable that runs `action` only while the token has not been reset.
    template <typename F> auto guard(F action) const
    {
        return [weak = std::weak_ptr<char>(alive_), action = std::move(action)](auto&&... args) {
            if (weak.lock()) {
                action(std::forward<decltype(args)>(args)...);
            }
        };
    }
    // For callbacks that must do part of their work even when the screen is gone.
    std::weak_ptr<char> watch() const { return alive_; }
    void reset() { alive_.reset(); }
    bool isAlive() const { return static_cast<bool>(alive_); }

private:
    std::shared_ptr<char> alive_;
};
