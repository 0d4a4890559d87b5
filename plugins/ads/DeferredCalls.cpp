/*
 * Hands one-shot timers to the engine scheduler under this object as their target, so that a
 * single call can drop them together.
 */
#include "plugins/ads/DeferredCalls.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include <string>

namespace ads {

DeferredCalls::~DeferredCalls()
{
    cancelAll();
}

void DeferredCalls::after(float seconds, std::function<void()> call)
{
    // The counter makes the keys differ: deferred#0, then deferred#1.
    const std::string key = "deferred#" + std::to_string(next_++);
    engine::Director::getInstance().getScheduler().scheduleOnce([call = std::move(call)](float) { call(); },
                                                                this, seconds, false, key);
}

void DeferredCalls::cancelAll()
{
    if (engine::Director::hasInstance()) {
        engine::Director::getInstance().getScheduler().unscheduleAllForTarget(this);
    }
}

} // namespace ads
