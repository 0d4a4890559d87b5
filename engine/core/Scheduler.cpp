/*
 * Runs per-frame callbacks and keyed timers, grouped by a target pointer that is compared and
 * never followed. New entries go to pending lists and removal only marks an entry dead; sweep()
 * then erases the dead and moves the pending ones into the live lists. While update() runs,
 * updating_ holds sweeping back until the end of the step, so callbacks can schedule and
 * unschedule without shifting the vectors being walked. Outside a step, adding or removing an
 * entry sweeps at once.
 */
#include "engine/core/Scheduler.h"

#include "engine/base/MainThreadQueue.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Held through unique_ptr, so a pointer or reference to an entry stays valid while the vectors
// around it grow or are sorted.
struct Scheduler::UpdateEntry {
    const void* target = nullptr;
    int priority = 0;
    uint64_t sequence = 0;
    Callback callback;
    bool paused = false;
    bool dead = false;
};

struct Scheduler::Timer {
    const void* target = nullptr;
    std::string key;
    Callback callback;
    float interval = 0.0f;
    unsigned repeat = 0;
    float delay = 0.0f;
    float elapsed = 0.0f;
    // While this is zero, update() waits for the delay, if there is one, instead of the interval.
    unsigned timesFired = 0;
    bool paused = false;
    bool dead = false;
};

namespace {
// Counts up and is never reset, so of two entries the smaller number was registered first.
uint64_t nextSequence = 0;
// Frame times add up in float; 60 frames of 1/60 s must make a full second.
constexpr float kTimeSlack = 1e-5f;

// remove_if keeps the surviving entries in their order, so neither list needs sorting after a
// removal.
template <typename Entry> void eraseDead(std::vector<std::unique_ptr<Entry>>& entries)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return e->dead; }),
                  entries.end());
}
} // namespace

// Constructor and destructor are defined here, where UpdateEntry and Timer are complete, because
// unique_ptr needs the full type to delete it.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Searches the pending list too, so an update registered earlier in the same step is found before
// it has ever run. Dead entries do not count, which lets a target register again while its old
// entry waits for the sweep.
Scheduler::UpdateEntry* Scheduler::findUpdate(const void* target) const
{
    for (const auto* list : {&updates_, &pendingUpdates_}) {
        for (const auto& entry : *list) {
            if (entry->target == target && !entry->dead) {
                return entry.get();
            }
        }
    }
    return nullptr;
}

Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key) const
{
    for (const auto* list : {&timers_, &pendingTimers_}) {
        for (const auto& timer : *list) {
            if (timer->target == target && !timer->dead && timer->key == key) {
                return timer.get();
            }
        }
    }
    return nullptr;
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback)
{
    if (UpdateEntry* existing = findUpdate(target)) {
        existing->dead = true; // never replace a callback that may be running now
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->sequence = nextSequence++;
    entry->callback = std::move(callback);
    entry->paused = paused || isTargetPaused(target);
    pendingUpdates_.push_back(std::move(entry));
    if (!updating_) {
        sweep();
    }
}

void Scheduler::unscheduleUpdate(const void* target)
{
    if (UpdateEntry* entry = findUpdate(target)) {
        entry->dead = true;
        if (!updating_) {
            sweep();
        }
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const
{
    return findUpdate(target) != nullptr;
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key)
{
    // For a live key the callback, delay and paused arguments are ignored, and elapsed time and
    // firing count carry on. A timer that has fired 3 times and is now given repeat 1 fires once
    // more, since 4 > 1, and then ends.
    if (Timer* existing = findTimer(target, key)) {
        existing->interval = std::max(0.0f, interval);
        existing->repeat = repeat;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->paused = paused || isTargetPaused(target);
    pendingTimers_.push_back(std::move(timer));
    if (!updating_) {
        sweep();
    }
}

void Scheduler::unschedule(const std::string& key, const void* target)
{
    if (Timer* timer = findTimer(target, key)) {
        timer->dead = true;
        if (!updating_) {
            sweep();
        }
    }
}

void Scheduler::unscheduleAllForTarget(const void* target)
{
    for (auto* list : {&updates_, &pendingUpdates_}) {
        for (auto& entry : *list) {
            if (entry->target == target) {
                entry->dead = true;
            }
        }
    }
    for (auto* list : {&timers_, &pendingTimers_}) {
        for (auto& timer : *list) {
            if (timer->target == target) {
                timer->dead = true;
            }
        }
    }
    // Without this, a later entry for the same target, or for a new object at the same address,
    // would start paused.
    pausedTargets_.erase(target);
    if (!updating_) {
        sweep();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const
{
    return findTimer(target, key) != nullptr;
}

// The map makes entries scheduled from now on start paused; the flags stop the existing ones,
// including those still to come in a running step.
void Scheduler::pauseTarget(const void* target)
{
    pausedTargets_[target] = true;
    for (auto* list : {&updates_, &pendingUpdates_}) {
        for (auto& entry : *list) {
            if (entry->target == target) {
                entry->paused = true;
            }
        }
    }
    for (auto* list : {&timers_, &pendingTimers_}) {
        for (auto& timer : *list) {
            if (timer->target == target) {
                timer->paused = true;
            }
        }
    }
}

// Also wakes entries that were scheduled with paused set to true. Timers go on from the elapsed
// time they had.
void Scheduler::resumeTarget(const void* target)
{
    pausedTargets_.erase(target);
    for (auto* list : {&updates_, &pendingUpdates_}) {
        for (auto& entry : *list) {
            if (entry->target == target) {
                entry->paused = false;
            }
        }
    }
    for (auto* list : {&timers_, &pendingTimers_}) {
        for (auto& timer : *list) {
            if (timer->target == target) {
                timer->paused = false;
            }
        }
    }
}

bool Scheduler::isTargetPaused(const void* target) const
{
    return pausedTargets_.count(target) != 0;
}

void Scheduler::update(float dt)
{
    dt *= timeScale_;
    updating_ = true;

    // Entries may be added while we run; they wait in the pending lists.
    const size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry& entry = *updates_[i];
        if (!entry.paused && !entry.dead) {
            entry.callback(dt);
        }
    }

    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer& timer = *timers_[i];
        if (timer.paused || timer.dead) {
            continue;
        }
        timer.elapsed += dt;
        // The delay counts for the first firing only. With delay 2 and interval 0.5, the first
        // call is due after 2 s and the next ones 0.5 s apart.
        const float threshold = timer.timesFired == 0 && timer.delay > 0.0f ? timer.delay : timer.interval;
        if (timer.elapsed + kTimeSlack < threshold) {
            continue;
        }
        const float passed = timer.elapsed;
        // The slack can let a timer fire slightly early, hence the clamp at zero. With interval
        // 0.5 and 1.3 s elapsed, rest is 0.8 and 0.3 is carried over: one call, which is passed
        // 1.3, and the next is due 0.2 s later.
        const float rest = std::max(0.0f, timer.elapsed - threshold);
        // Drop any backlog: a long frame fires a timer once, not many times.
        timer.elapsed = timer.interval > 0.0f ? std::fmod(rest, timer.interval) : 0.0f;
        ++timer.timesFired;
        // With repeat 2 the third firing makes the count 3 > 2, so the timer ends after repeat + 1
        // calls.
        if (timer.repeat != kRepeatForever && timer.timesFired > timer.repeat) {
            timer.dead = true; // before the call, so the callback may schedule the key again
        }
        const Callback callback = timer.callback;
        callback(passed);
    }

    // Still inside the step: whatever this work schedules stays pending until the sweep below and
    // first runs in the next step.
    MainThreadQueue::instance().runPending();

    updating_ = false;
    sweep();
}

// Must not run while update() is walking the lists. Dead pending entries are dropped before the
// merge, so something scheduled and cancelled within one step never runs.
void Scheduler::sweep()
{
    eraseDead(updates_);
    eraseDead(pendingUpdates_);
    if (!pendingUpdates_.empty()) {
        for (auto& entry : pendingUpdates_) {
            updates_.push_back(std::move(entry));
        }
        pendingUpdates_.clear();
        std::stable_sort(updates_.begin(), updates_.end(), [](const auto& a, const auto& b) {
            return a->priority != b->priority ? a->priority < b->priority : a->sequence < b->sequence;
        });
    }

    eraseDead(timers_);
    eraseDead(pendingTimers_);
    // Timers have no priority and are not sorted; they are visited in the order they were
    // scheduled.
    for (auto& timer : pendingTimers_) {
        timers_.push_back(std::move(timer));
    }
    pendingTimers_.clear();
}

} // namespace engine
