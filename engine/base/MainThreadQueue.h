#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread from worker threads (HTTP answers, loaded
// textures). The scheduler runs everything queued at the start of its step,
// so a callback always arrives in a later frame than its request.
class MainThreadQueue {
public:
    static MainThreadQueue& instance();

    void post(std::function<void()> task);
    // Runs the tasks queued before the call; tasks they post wait a frame.
    void runPending();
    size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

} // namespace engine
