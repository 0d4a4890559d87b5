#pragma once

#include <cstdint>
#include <functional>

namespace ads {

// Work a plugin runs later on the main thread through the engine scheduler.
// Each call has its own timer, so two calls never merge; the pending ones
// are dropped with this object.
class DeferredCalls {
public:
    DeferredCalls() = default;
    ~DeferredCalls();
    DeferredCalls(const DeferredCalls&) = delete;
    DeferredCalls& operator=(const DeferredCalls&) = delete;

    // Runs `call` after `seconds` (a later frame even for 0).
    void after(float seconds, std::function<void()> call);
    void cancelAll();

private:
    uint64_t next_ = 0;
};

} // namespace ads
