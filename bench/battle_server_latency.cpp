// Round trips through the real battle server (tools/battleserver: connector
// and game server as separate processes) on loopback, two players in a room.
// ChatEcho: a chat message sent until its echo reaches the sender.
// ScorePush: the last player's final score upload until the other player
// receives the "onEnd" push it causes.
// Median and p99 in µs as counters. Needs node; skipped without it.
#include "pomelo/support/BattleServer.h"

#include "pomelo/Client.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The one limit for every wait here: reaching the connected state, a request's own timeout and
// waiting for its answer or a push. One connect() can therefore take about 10 seconds before it
// gives up, 5 for the connection and 5 for the enter request.
constexpr auto kWait = std::chrono::seconds(5);

// One player: requests wait for their answer; pushes are kept with the
// moment the network thread received them.
class Player : public pomelo::EventListener, public std::enable_shared_from_this<Player> {
public:
    struct Push {
        std::string route;
        Clock::time_point at;
    };

    bool connect(int port, const std::string& id)
    {
        // shared_from_this() needs a shared_ptr that already owns the player, so players are made
        // with make_shared and connect() can't move into the constructor. Registering before
        // connecting means that no early push goes unrecorded.
        client_.addListener(shared_from_this());
        if (client_.connect("127.0.0.1", port) != pomelo::Result::Ok) {
            return false;
        }
        // The state is polled, since onEvent() ignores everything except pushes. When the deadline
        // passes the code still goes on to the enter request, whose result then decides what
        // connect() returns.
        const auto deadline = Clock::now() + kWait;
        while (client_.state() != pomelo::State::Connected && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return request("connector.entryHandler.enter", "{\"player_id\":\"" + id + "\"}");
    }

    // True when the server answered with code 200.
    bool request(const std::string& route, const std::string& body)
    {
        // Holds "answered" and "succeeded". The callback shares ownership, so an answer that comes
        // after the wait below has given up still writes to live memory.
        auto done = std::make_shared<std::pair<bool, bool>>(false, false);
        // Called before mutex_ is taken, because the callback locks it too. An answer that arrives
        // before the wait starts is not lost: the wait checks the flag first.
        client_.request(route, body, kWait, [this, done](const pomelo::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            done->first = true;
            // The body is searched as text, not parsed, so the server has to write the code
            // without a space after the colon.
            done->second = response.result == pomelo::Result::Ok &&
                           response.body.find("\"code\":200") != std::string::npos;
            changed_.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, kWait, [&] { return done->first; });
        return done->second;
    }

    // Sends without waiting for the answer.
    void send(const std::string& route, const std::string& body)
    {
        // The result is dropped here. A failed send shows up only as the following waitFor()
        // running out of time.
        client_.request(route, body, kWait, [](const pomelo::Response&) {});
    }

    // The first push of this route since the last call, or nullopt after the wait.
    std::optional<Clock::time_point> waitFor(const std::string& route)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<Clock::time_point> at;
        // The condition is tested before sleeping, so a push that came in ahead of this call is
        // found at once and keeps its own arrival time.
        changed_.wait_for(lock, kWait, [&] {
            auto it =
                std::find_if(pushes_.begin(), pushes_.end(), [&](const Push& p) { return p.route == route; });
            if (it == pushes_.end()) {
                return false;
            }
            at = it->at;
            // Removes the match and everything before it, whatever the route. With onA, onB, onC
            // queued, waiting for onB leaves only onC, so routes must be waited for in the order
            // they arrive.
            pushes_.erase(pushes_.begin(), it + 1);
            return true;
        });
        return at;
    }

    // Drops the pushes received so far, so that a later waitFor() can't match one left over from
    // the previous round.
    void forget()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pushes_.clear();
    }

    void onEvent(const pomelo::Event& event) override
    {
        if (event.type != pomelo::EventType::Push) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The clock is read here and not in the waiting thread, which keeps the time that thread
        // needs to wake up out of the measurement.
        pushes_.push_back({event.route, Clock::now()});
        changed_.notify_all();
    }

private:
    pomelo::Client client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // In order of arrival. The thread that delivers events appends and the benchmark thread
    // removes, both under mutex_.
    std::deque<Push> pushes_;
};

struct Room {
    // Declared before the players so that it is destroyed after the room has let go of them.
    std::unique_ptr<pomelo::testing::BattleServer> server;
    std::shared_ptr<Player> first = std::make_shared<Player>();
    std::shared_ptr<Player> second = std::make_shared<Player>();

    bool open()
    {
        pomelo::testing::BattleServer::Options options;
        options.countdownMs = 10;
        options.pointIntervalMs = 60000; // no periodic pushes in between
        options.heartbeatSeconds = 30;
        options.gameLimitMs = 300000;
        server = std::make_unique<pomelo::testing::BattleServer>(options);
        // Stops at the first failure: the port is asked for only once the server is ready, and
        // seating needs both players connected.
        return server->ready() && first->connect(server->port(), "bench-first") &&
               second->connect(server->port(), "bench-second") && seat();
    }

    // Both in one waiting room, the first in seat 1.
    bool seat()
    {
        const bool ok = first->request("piano.pianoHandler.dispatchRoom", "{}") &&
                        second->request("piano.pianoHandler.dispatchRoom", "{}");
        first->forget();
        second->forget();
        return ok;
    }
};

// Sorts the caller's samples in place and picks by index, without interpolation. For 500 samples
// the median is index 250 and the p99 index 495, which leaves four slower ones above it.
void reportPercentiles(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
}

// Keeps the fraction: 1,500 ns gives 1.5.
double microsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

void ChatEcho(benchmark::State& state)
{
    Room room;
    if (!room.open()) {
        state.SkipWithError("the battle server did not start (node and tools/battleserver/install needed)");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        // Read before the send, so the client's own work of encoding and sending counts as part of
        // the round trip.
        const auto sent = Clock::now();
        room.first->send("piano.pianoHandler.sendTextMessage", "{\"content\":\"[EMO7]\"}");
        const auto echo = room.first->waitFor("onTextMessageSend");
        if (!echo) {
            state.SkipWithError("no echo");
            return;
        }
        micros.push_back(microsBetween(sent, *echo));
        // Manual time is given in seconds while the samples are in µs: 250 µs becomes 0.00025.
        state.SetIterationTime(micros.back() / 1e6);
    }
    reportPercentiles(state, micros);
}
// A fixed count gives the percentiles 500 samples and keeps the library from calling the function
// again with growing counts, each of which would start another server.
BENCHMARK(ChatEcho)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

void ScorePush(benchmark::State& state)
{
    Room room;
    if (!room.open()) {
        state.SkipWithError("the battle server did not start (node and tools/battleserver/install needed)");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        state.PauseTiming();
        // The order matters. Both players must have seen the start, and the second player's final
        // score must have been answered, before the clock starts. Only then is the first player's
        // upload the one that ends the battle.
        const bool started =
            room.first->request("piano.pianoHandler.startGame", "{}") && room.first->waitFor("onStart") &&
            room.second->waitFor("onStart") &&
            room.second->request("piano.pianoHandler.uploadPoint", "{\"is_over\":1,\"point\":40}");
        if (!started) {
            state.SkipWithError("the battle did not start");
            return;
        }
        state.ResumeTiming();
        const auto sent = Clock::now();
        room.first->send("piano.pianoHandler.uploadPoint", "{\"is_over\":1,\"point\":57}");
        const auto end = room.second->waitFor("onEnd");
        if (!end) {
            state.SkipWithError("no onEnd");
            return;
        }
        micros.push_back(microsBetween(sent, *end));
        state.SetIterationTime(micros.back() / 1e6);
        state.PauseTiming();
        // Each battle uses up its room, so both players are seated again for the next round. This
        // also clears pushes still queued from the finished one.
        if (!room.seat()) {
            state.SkipWithError("no new room");
            return;
        }
        state.ResumeTiming();
    }
    reportPercentiles(state, micros);
}
BENCHMARK(ScorePush)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
