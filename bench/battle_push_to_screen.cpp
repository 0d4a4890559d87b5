// From the battle server's write of a score push to the HUD slot of the
// running battle game showing the new score, on loopback: the game's own
// connection, dispatch, the battle game's listener and the HUD, with
// frames every 16.7 ms as the game runs (the wait for the next frame is
// part of the figure). Median and p99 in µs.
// LongBattleMemory (real battle server, bots, the game played by a finger):
// resident memory sampled over ARPENWELL_BENCH_BATTLE_SECONDS of real time
// (default 60; 600 for ten minutes); growth_kb is the last sample minus
// the one after the first minute (or the first sample for shorter runs).
#include "pomelo/support/BattleServer.h"
#include "support/BattleScreens.h"
#include "support/LoopbackPusher.h"
#include "support/ResidentMemory.h"

#include "gameplay/FunctionLayer.h"
#include "network/Network.h"
#include "network/PomeloOnline.h"

#include "engine/base/Log.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using benchsupport::Clock;

void report(benchmark::State& state, std::vector<double> micros)
{
    if (micros.empty()) {
        return;
    }
    // The percentiles are read by position in the sorted copy. With 300 samples the median is
    // index 150 and p99 index 297; the min keeps the index inside the list.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
}

// The id "me" matches the player set through Manager::setMyPlayerInfo, and "p1" is the opponent
// whose points the pusher raises.
BattleGameInfo twoPlayers()
{
    BattleGameInfo info;
    info.songIndex = 3;
    PlayerInfo me;
    me.id = "me";
    PlayerInfo other;
    other.id = "p1";
    info.players = {me, other};
    return info;
}

void PushToHudSlotAt60Fps(benchmark::State& state)
{
    constexpr int kPushes = 300;
    for (auto _ : state) {
        engine::Log::setStderrEnabled(false);
        engine::HeadlessDriver driver;
        benchsupport::loadBattleScreens();
        PlayerInfo me;
        me.id = "me";
        Manager::setMyPlayerInfo(me);
        benchsupport::LoopbackPusher server;
        PomeloOnline::getInstance()->setHostPort("127.0.0.1", server.port());
        // Stays empty until the connection reports a state, which lets the loop below tell "no
        // answer yet" from a failure.
        std::optional<PomeloOnline::InternetState> connected;
        PomeloOnline::getInstance()->connectGame([&](PomeloOnline::InternetState s) { connected = s; },
                                                 false);
        if (!server.acceptAndHandshake()) {
            state.SkipWithError("no connection");
            return;
        }
        driver.runScene(engine::Scene::create());
        // The connection's answer is awaited by stepping frames, at most 300 of them.
        for (int i = 0; i < 300 && !connected; ++i) {
            driver.step();
        }
        Manager::goBattleGameScene(twoPlayers());
        driver.step();
        BattleGame* game = benchsupport::runningBattleGame(driver);
        // An empty optional compares unequal to SUCCESS, so a missing answer and a failed
        // connection both end here.
        if (!game || connected != PomeloOnline::InternetState::SUCCESS) {
            state.SkipWithError("no battle game");
            return;
        }
        // Held still: the HUD takes pushes whether or not tiles move.
        game->pauseGame(true);
        auto* slot = game->getFunctionLayer()->getRootNode()->getChildByPath<engine::Text>(
            "playerNode/playerNode2/scoreNumText");
        if (!slot) {
            state.SkipWithError("no HUD slot");
            return;
        }

        // Guards writtenAt, which the pusher thread fills and the frame loop reads.
        std::mutex lock;
        // Indexed by the score that was pushed, 1 to kPushes, so entry 0 stays unused.
        std::vector<long long> writtenAt(kPushes + 1, 0);
        std::thread pusher([&] {
            unsigned seed = 12345;
            for (int i = 1; i <= kPushes; ++i) {
                // The fixed seed repeats the same pauses on each run. Each pause is 20 ms plus 0
                // to 29.999 ms, so pushes fall at varying points of a frame, and 300 of them need
                // about 10 s, well within the 40 s deadline.
                seed = seed * 1103515245u + 12345u;
                std::this_thread::sleep_for(std::chrono::microseconds(20000 + (seed >> 8) % 30000));
                // The opponent's score goes up by one with each push, so the number on the HUD
                // tells which push is being shown.
                const std::string points =
                    R"({"player_id":"me","point":0,"is_over":0},{"player_id":"p1","point":)" +
                    std::to_string(i) + R"(,"is_over":0})";
                // The lock is held across the write. The HUD may show the score before pushPoints
                // has returned, and the reader must then wait for the stamp instead of reading 0.
                std::lock_guard<std::mutex> hold(lock);
                writtenAt[i] = 0;
                writtenAt[i] = server.pushPoints(points);
            }
        });
        std::vector<double> micros;
        int shown = 0;
        auto nextFrame = Clock::now();
        const auto deadline = Clock::now() + std::chrono::seconds(40);
        while (shown < kPushes && Clock::now() < deadline) {
            // Frames follow a fixed schedule instead of sleeping a full period after each step, so
            // the time a step takes does not add to the frame length.
            nextFrame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(nextFrame);
            driver.step();
            const int value = std::atoi(slot->getString().c_str());
            if (value > shown) {
                // The time is taken before the lock, so waiting for the pusher does not count as
                // latency.
                const long long now = benchsupport::nowNs();
                std::lock_guard<std::mutex> hold(lock);
                // One frame can take in several pushes. If the slot goes from 5 to 7, pushes 6 and
                // 7 each get a sample with the same end time.
                for (int i = shown + 1; i <= value; ++i) {
                    micros.push_back(double(now - writtenAt[i]) / 1000.0);
                }
                shown = value;
            }
        }
        // The thread uses locals by reference, so it must be joined before the early return below
        // as well as before the normal end.
        pusher.join();
        if (shown < kPushes) {
            state.SkipWithError("pushes lost");
            return;
        }
        report(state, micros);
        // The singletons are destroyed while the driver and the server, both locals of this
        // iteration, still exist.
        Network::destroyInstance();
        PomeloOnline::destroyInstance();
        engine::Log::setStderrEnabled(true);
    }
}
// One iteration holds all 300 pushes. Its time includes setup and pauses; the latency figures are
// in the counters.
BENCHMARK(PushToHudSlotAt60Fps)->Iterations(1)->Unit(benchmark::kMillisecond);

void LongBattleMemory(benchmark::State& state)
{
    const char* env = std::getenv("ARPENWELL_BENCH_BATTLE_SECONDS");
    // A value below 10, or text that atoi reads as 0, gives 10 seconds.
    const int seconds = env ? std::max(10, std::atoi(env)) : 60;
    for (auto _ : state) {
        pomelo::testing::BattleServer::Options options;
        options.pointIntervalMs = 1000;
        options.countdownMs = 500;
        options.botWaitMs = 200;
        options.heartbeatSeconds = 30;
        // The game limit exceeds the sampling time by a minute, 120,000 ms for the default 60 s,
        // leaving room for the setup before the play loop.
        options.gameLimitMs = (seconds + 60) * 1000;
        pomelo::testing::BattleServer server(options);
        if (!server.ready()) {
            state.SkipWithError(
                "the battle server did not start (node and tools/battleserver/install needed)");
            return;
        }
        engine::Log::setStderrEnabled(false);
        engine::HeadlessDriver driver;
        benchsupport::loadBattleScreens();
        PlayerInfo me;
        me.id = "bench-me";
        Manager::setMyPlayerInfo(me);
        PomeloOnline::getInstance()->setHostPort("127.0.0.1", server.port());
        driver.runScene(engine::Scene::create());
        std::optional<bool> connected;
        Network::getInstance()->connectGameServer([&](bool ok) { connected = ok; }, 2);
        std::optional<GameRoom> room;
        bool started = false;
        Network::getInstance()->addGameStartListener([&] { started = true; });
        // Steps frames about every 2 ms until the condition holds or the time is up. The condition
        // is checked once more at the end, so one met by the last step still counts.
        const auto waitUntil = [&](const std::function<bool()>& done, int maxSeconds) {
            const auto until = Clock::now() + std::chrono::seconds(maxSeconds);
            while (!done() && Clock::now() < until) {
                driver.step();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        // The left side must come first: the optional is read only once it is known to hold a
        // value.
        if (!waitUntil([&] { return connected.has_value(); }, 10) || !*connected) {
            state.SkipWithError("no connection");
            return;
        }
        // A refused request also sets room, to an empty GameRoom, so has_value means that an
        // answer came and not that it was a success.
        Network::getInstance()->enterGameRoom([&](bool ok, GameRoom got) { room = ok ? got : GameRoom(); },
                                              2);
        // The bots sit down; seat 1 starts.
        if (!waitUntil([&] { return room.has_value(); }, 10)) {
            state.SkipWithError("no room");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // The condition is never true, so this simply steps frames for a second, after a sleep in
        // which none ran.
        waitUntil([] { return false; }, 1);
        // No callback is passed; the game start listener registered above reports the start by
        // setting started.
        Network::getInstance()->startGame(nullptr, 2);
        if (!waitUntil([&] { return started; }, 10)) {
            state.SkipWithError("the battle did not start");
            return;
        }
        BattleGameInfo info;
        info.songIndex = room->song;
        info.players = room->players;
        Manager::goBattleGameScene(info);
        driver.step();

        benchsupport::TileFinger finger;
        std::vector<long> samples;
        const auto start = Clock::now();
        auto nextFrame = start;
        auto nextSample = start;
        while (Clock::now() - start < std::chrono::seconds(seconds)) {
            BattleGame* game = benchsupport::runningBattleGame(driver);
            if (game) {
                // The finger acts before the step, so that the coming frame can handle its
                // touches.
                finger.beforeFrame(driver, *game);
                if (game->getIsGameOver()) {
                    // An early game over ends the sampling, which is why the played time is
                    // measured below and not taken from the setting.
                    break;
                }
            }
            nextFrame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(nextFrame);
            driver.step();
            // The first sample comes with the first frame and the others about 10 s apart, so
            // memory used while connecting and loading is already in the starting figure.
            if (Clock::now() >= nextSample) {
                samples.push_back(benchsupport::residentKb());
                nextSample += std::chrono::seconds(10);
            }
        }
        const double ran = std::chrono::duration<double>(Clock::now() - start).count();
        // Looked up again because the running scene may have changed since the loop's last frame;
        // without a battle game the score is given as -1.
        BattleGame* game = benchsupport::runningBattleGame(driver);
        state.counters["seconds_played"] = ran;
        state.counters["score"] = game ? game->getFunctionLayer()->getScore() : -1;
        if (!samples.empty()) {
            // Samples fall at about 0, 10, 20 s and so on, so index 6 is the one at 60 s. With six
            // samples or fewer, growth is counted from the first.
            const size_t base = samples.size() > 6 ? 6 : 0;
            state.counters["rss_first_kb"] = double(samples.front());
            state.counters["rss_after_1min_kb"] = double(samples[base]);
            state.counters["rss_last_kb"] = double(samples.back());
            state.counters["rss_max_kb"] = double(*std::max_element(samples.begin(), samples.end()));
            state.counters["growth_kb"] = double(samples.back() - samples[base]);
        }
        Network::destroyInstance();
        PomeloOnline::destroyInstance();
        engine::Log::setStderrEnabled(true);
    }
}
// One iteration is a whole battle, so the results to read are the counters; the reported time also
// covers starting the server and joining the room.
BENCHMARK(LongBattleMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
