// Push delivery of the battle-server client on loopback.
// PushToConsumer: from the server's write of a push to the moment a consumer
// thread (standing in for the main thread) takes it from the queue the
// listener filled on the client's network thread; median and p99 in µs.
// SustainedPushMemory: resident memory of a client receiving 1,000 pushes a
// second, drained once per 16 ms frame, for ARPENWELL_BENCH_PUSH_SECONDS
// (default 5; 60 for the full minute).
#include "support/LoopbackPusher.h"
#include "support/ResidentMemory.h"

#include "pomelo/Client.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::LoopbackPusher;
using benchsupport::nowNs;
using benchsupport::stampOf;

// What the game layer does: copy each push into a queue under its lock.
class QueueingListener : public pomelo::EventListener {
public:
    // Runs on the client's network thread, so it does no more than copy the body and wake the
    // consumer. Events other than pushes are ignored.
    void onEvent(const pomelo::Event& event) override
    {
        if (event.type != pomelo::EventType::Push) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(event.body);
        ready_.notify_one();
    }

    // Takes the oldest push, waiting up to the timeout for one. The predicate covers a push that
    // came before the wait began as well as spurious wake-ups. On timeout it returns false and
    // leaves body as it was.
    bool waitOne(std::string& body, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!ready_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) {
            return false;
        }
        body = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

    // Empties the queue and returns how many pushes it held. The swap keeps the lock short: the
    // strings are freed on return, after the lock is released, so the network thread is not held
    // up.
    size_t drain()
    {
        std::deque<std::string> taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken.swap(queue_);
        }
        return taken.size();
    }

private:
    // Guards queue_, which the network thread fills and the consumer empties.
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> queue_;
};

bool waitConnected(const pomelo::Client& client)
{
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (client.state() != pomelo::State::Connected && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reads the state once more instead of judging by the deadline, so a connection made during
    // the last sleep still counts.
    return client.state() == pomelo::State::Connected;
}

using benchsupport::residentKb;

void PushToConsumer(benchmark::State& state)
{
    LoopbackPusher server;
    pomelo::Client client;
    auto listener = std::make_shared<QueueingListener>();
    // Added before connecting, so the listener is in place from the first event.
    client.addListener(listener);
    client.connect("127.0.0.1", server.port());
    if (!server.acceptAndHandshake() || !waitConnected(client)) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<double> micros;
    std::string body;
    for (auto _ : state) {
        // One push is in flight at a time, so the body taken below belongs to this write and no
        // queueing delay enters the figure.
        server.pushStamped();
        if (!listener->waitOne(body, std::chrono::seconds(2))) {
            state.SkipWithError("push lost");
            return;
        }
        const double us = double(nowNs() - stampOf(body)) / 1000.0;
        micros.push_back(us);
        // Manual timing expects seconds: 250 µs is passed as 0.00025.
        state.SetIterationTime(us / 1e6);
    }
    // The percentiles are read by index from the sorted times. With 20,000 samples the median is
    // at index 10,000 and the p99 at 19,800, with 199 samples after it.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(PushToConsumer)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

void SustainedPushMemory(benchmark::State& state)
{
    const char* configured = std::getenv("ARPENWELL_BENCH_PUSH_SECONDS");
    // Text that is not a number reads as 0 and is raised to 1, which also keeps the division by
    // seconds valid.
    const int seconds = configured ? std::max(1, std::atoi(configured)) : 5;
    for (auto _ : state) {
        LoopbackPusher server;
        pomelo::Client client;
        auto listener = std::make_shared<QueueingListener>();
        client.addListener(listener);
        client.connect("127.0.0.1", server.port());
        if (!server.acceptAndHandshake() || !waitConnected(client)) {
            state.SkipWithError("no connection");
            return;
        }
        std::atomic<bool> running{true};
        std::thread pusher([&] {
            auto next = Clock::now();
            while (running) {
                server.pushStamped();
                // Counts on from the previous deadline, not from now, so a late push is made up
                // for. After a 3 ms stall the next ones go out at once and the average stays at
                // 1,000 a second.
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // settle
        // Drops the pushes of the settling time, so they are not counted in the rate.
        listener->drain();
        const long startKb = residentKb();
        long peakKb = startKb;
        size_t received = 0;
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16)); // one frame
            // About 16 pushes wait here after each sleep.
            received += listener->drain();
            peakKb = std::max(peakKb, residentKb());
        }
        running = false;
        // The thread uses server and running by reference, so it must end before they go out of
        // scope.
        pusher.join();
        state.counters["seconds"] = seconds;
        state.counters["pushes_per_s"] = double(received) / seconds;
        state.counters["rss_start_kb"] = double(startKb);
        state.counters["rss_peak_kb"] = double(peakKb);
        // Compares a last reading with the start, so memory given back after the peak is not
        // counted as growth.
        state.counters["rss_growth_kb"] = double(residentKb() - startKb);
    }
}
// A single pass, since one already lasts the whole configured time.
BENCHMARK(SustainedPushMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
