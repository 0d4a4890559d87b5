// Push delivery through the game's battle connection on loopback: from the
// server's write of a score push to its callback on the main thread, which
// runs in the connection's per-frame update (queue under the event lock,
// move-out, decode of the points).
// PushToMainThreadCallback: frames back to back (the hand-over itself).
// PushToMainThreadCallbackAt60Fps: frames every 16.7 ms, as the game runs;
// the wait for the next frame is part of the figure.
// SustainedPushMemory: resident memory while 1,000 pushes a second arrive
// and are decoded, frames every 16 ms, for ARPENWELL_BENCH_PUSH_SECONDS
// (default 5; 60 for the full minute).
#include "support/LoopbackPusher.h"
#include "support/ResidentMemory.h"

#include "network/PomeloOnline.h"
#include "parsers/JsonParser.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/testing/HeadlessDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::LoopbackPusher;
using benchsupport::nowNs;
using benchsupport::stampOf;

using benchsupport::residentKb;

// The game's connection on a headless engine, connected to the pusher.
struct Connection {
    Connection()
    {
        engine::Log::setStderrEnabled(false);
        online = engine::createRef<PomeloOnline>(pomelo::ClientConfig());
        online->client().connect("127.0.0.1", server.port(), nullptr);
        connected = server.acceptAndHandshake();
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (connected && online->getStatus() != PomeloOnline::CONNECTED && Clock::now() < deadline) {
            driver.step();
        }
        connected = connected && online->getStatus() == PomeloOnline::CONNECTED;
    }
    ~Connection() { engine::Log::setStderrEnabled(true); }

    engine::HeadlessDriver driver;
    LoopbackPusher server;
    engine::RefPtr<PomeloOnline> online;
    bool connected = false;
};

void report(benchmark::State& state, std::vector<double> micros)
{
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
}

// Frames back to back: one push at a time, stepped until its callback ran.
void PushToMainThreadCallback(benchmark::State& state)
{
    Connection connection;
    if (!connection.connected) {
        state.SkipWithError("no connection");
        return;
    }
    long long latency = 0;
    connection.online->client().registerEventCb("onPoint", [&](const char* message) {
        benchmark::DoNotOptimize(JsonParser::pomeloOnlineScoreChangeListener(message));
        latency = nowNs() - stampOf(message);
    });
    std::vector<double> micros;
    for (auto _ : state) {
        latency = 0;
        connection.server.pushStamped();
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (latency == 0 && Clock::now() < deadline) {
            connection.driver.step();
        }
        if (latency == 0) {
            state.SkipWithError("push lost");
            return;
        }
        micros.push_back(double(latency) / 1000.0);
        state.SetIterationTime(double(latency) / 1e9);
    }
    report(state, std::move(micros));
}
BENCHMARK(PushToMainThreadCallback)->Iterations(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Frames every 16 ms on their own schedule; pushes at random moments of a frame.
void PushToMainThreadCallbackAt60Fps(benchmark::State& state)
{
    constexpr int kPushes = 300;
    for (auto _ : state) {
        Connection connection;
        if (!connection.connected) {
            state.SkipWithError("no connection");
            return;
        }
        std::vector<double> micros;
        connection.online->client().registerEventCb("onPoint", [&](const char* message) {
            benchmark::DoNotOptimize(JsonParser::pomeloOnlineScoreChangeListener(message));
            micros.push_back(double(nowNs() - stampOf(message)) / 1000.0);
        });
        std::thread pusher([&] {
            unsigned seed = 12345;
            for (int i = 0; i < kPushes; ++i) {
                seed = seed * 1103515245u + 12345u;
                std::this_thread::sleep_for(std::chrono::microseconds(5000 + (seed >> 8) % 30000));
                connection.server.pushStamped();
            }
        });
        auto nextFrame = Clock::now();
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (micros.size() < size_t(kPushes) && Clock::now() < deadline) {
            nextFrame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(nextFrame);
            connection.driver.step();
        }
        pusher.join();
        if (micros.size() < size_t(kPushes)) {
            state.SkipWithError("pushes lost");
            return;
        }
        report(state, micros);
    }
}
BENCHMARK(PushToMainThreadCallbackAt60Fps)->Iterations(1)->Unit(benchmark::kSecond);

void SustainedPushMemory(benchmark::State& state)
{
    const char* configured = std::getenv("ARPENWELL_BENCH_PUSH_SECONDS");
    const int seconds = configured ? std::max(1, std::atoi(configured)) : 5;
    for (auto _ : state) {
        Connection connection;
        if (!connection.connected) {
            state.SkipWithError("no connection");
            return;
        }
        size_t received = 0;
        connection.online->scoreChangeListener(
            [&](std::vector<BattlePoint> points) { received += points.size(); });
        std::atomic<bool> running{true};
        std::thread pusher([&] {
            auto next = Clock::now();
            while (running) {
                connection.server.pushStamped();
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        auto nextFrame = Clock::now();
        auto frames = [&](std::chrono::milliseconds duration) {
            const auto end = Clock::now() + duration;
            while (Clock::now() < end) {
                nextFrame += std::chrono::milliseconds(16);
                std::this_thread::sleep_until(nextFrame);
                connection.driver.step();
            }
        };
        frames(std::chrono::milliseconds(500)); // settle
        received = 0;
        const long startKb = residentKb();
        long peakKb = startKb;
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            frames(std::chrono::milliseconds(100));
            peakKb = std::max(peakKb, residentKb());
        }
        running = false;
        pusher.join();
        state.counters["seconds"] = seconds;
        state.counters["pushes_per_s"] = double(received) / seconds;
        state.counters["rss_start_kb"] = double(startKb);
        state.counters["rss_peak_kb"] = double(peakKb);
        state.counters["rss_growth_kb"] = double(residentKb() - startKb);
        state.counters["queued_at_end"] = double(connection.online->client().queuedCount());
    }
}
BENCHMARK(SustainedPushMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
