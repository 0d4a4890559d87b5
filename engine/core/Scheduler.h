#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Per-frame updates and keyed timers, for nodes and for any other object
// (the target is only an identity key; the scheduler never owns it).
//
// One step runs, in order: updates with negative priority, zero, positive
// (registration order within a priority), then timers, then work posted to
// the main thread. Anything registered during a step first runs in the next
// step, so a delay above zero never ends in the frame that started it.
class Scheduler {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX;
    // The action manager's priority: actions run before every other update.
    static constexpr int kPriorityActions = INT_MIN;

    using Callback = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void update(float dt);

    // A target has at most one per-frame update; scheduling again replaces
    // its callback and priority.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // Fires after `delay` (or `interval` when delay is 0), then every
    // `interval`, repeat + 1 times in all (or forever). Interval 0 fires
    // every frame. Scheduling an existing key again only updates its timing.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, const void* target, float interval, bool paused, const std::string& key)
    {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void scheduleOnce(Callback callback, const void* target, float delay, bool paused, const std::string& key)
    {
        schedule(std::move(callback), target, 0.0f, 0, delay, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Multiplies every dt; 1 by default.
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

private:
    struct UpdateEntry;
    struct Timer;

    UpdateEntry* findUpdate(const void* target) const;
    Timer* findTimer(const void* target, const std::string& key) const;
    void sweep();

    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Timer>> pendingTimers_;
    std::unordered_map<const void*, bool> pausedTargets_;
    bool updating_ = false;
    float timeScale_ = 1.0f;
};

} // namespace engine
