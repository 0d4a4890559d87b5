/*
 * Appends events and responses to two lists under one mutex and wakes waiting threads after each
 * append. The wait methods re-test a predicate over those lists until it holds or time runs out.
 * The accessors return copies, so a test can look through them while more arrives.
 */
#pragma once

#include "pomelo/Client.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace pomelo::testing {

// Collects what the client's network thread reports, for the test thread to wait on.
class Recorder : public EventListener {
public:
    void onEvent(const Event& event) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }

    // The callback keeps a bare pointer to this recorder, which must outlive every request given
    // it.
    ResponseCallback callback()
    {
        return [this](const Response& response) {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            responses_.push_back(response);
            changed_.notify_all();
        };
    }

    // The predicate runs with the mutex held and is tested before sleeping, so earlier arrivals
    // count too. It must not wait itself: the inner wait would release only one level of the lock
    // and keep the reporting thread out.
    bool waitFor(const std::function<bool(const Recorder&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock<std::recursive_mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return done(*this); });
    }
    bool waitEvent(EventType type, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return waitFor([type](const Recorder& r) { return r.countLocked(type) > 0; }, timeout);
    }
    // Counts from construction on: after two responses, waiting for one more takes 3.
    bool waitResponses(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return waitFor([count](const Recorder& r) { return r.responses_.size() >= count; }, timeout);
    }

    std::vector<Event> events() const
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return events_;
    }
    std::vector<Response> responses() const
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return responses_;
    }
    size_t count(EventType type) const
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return countLocked(type);
    }
    std::vector<Event> pushes() const
    {
        std::vector<Event> found;
        for (const auto& event : events()) {
            if (event.type == EventType::Push) {
                found.push_back(event);
            }
        }
        return found;
    }

private:
    // The caller holds mutex_.
    size_t countLocked(EventType type) const
    {
        size_t n = 0;
        for (const auto& event : events_) {
            n += event.type == type ? 1 : 0;
        }
        return n;
    }

    // Recursive: wait predicates read through the public accessors.
    mutable std::recursive_mutex mutex_;
    // std::condition_variable accepts only std::mutex, hence the _any kind.
    std::condition_variable_any changed_;
    std::vector<Event> events_;
    std::vector<Response> responses_;
};

} // namespace pomelo::testing
