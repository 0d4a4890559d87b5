/*
 * Hands work from any thread to the thread that calls runPending: post appends under the mutex,
 * and runPending takes the whole batch and runs it in posting order.
 */
#include "engine/base/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::instance()
{
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

void MainThreadQueue::runPending()
{
    std::vector<std::function<void()>> running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping empties the queue and lets tasks run unlocked, so a task may call post without
        // deadlock; what it posts waits for the next runPending.
        running.swap(tasks_);
    }
    for (auto& task : running) {
        task();
    }
}

size_t MainThreadQueue::pendingCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

} // namespace engine
