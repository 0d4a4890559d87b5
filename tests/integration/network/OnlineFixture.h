// The game's online clients against a real score server on loopback: a
// headless engine whose frames deliver the HTTP answers, a test host that
// reports a network, and a scripted social network.
#pragma once

#include "integration/scoreserver/ScoreServerFixture.h"

#include "engine/testing/HeadlessDriver.h"
#include "plugins/host/TestHost.h"
#include "plugins/social/ScriptedSocialNetwork.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace integration {

class OnlineTest : public ScoreServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Steps frames until the condition holds. The time-out only ends a hung
    // test: one shorter than kHungTest is raised to it, so that a loaded
    // machine never ends a wait that would have come true.
    // Frames of `dt` game seconds; a tiny dt waits for the network while
    // game time (and so every scheduled wait) stands nearly still.
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kHungTest,
                   float dt = kFrame);
    static constexpr std::chrono::seconds kHungTest{60};
    // Steps until every HTTP request the game has sent is answered and handed
    // over, so whatever the answers set off (a further request included) has
    // happened or is itself in flight and waited for. What "nothing more came"
    // checks wait for, instead of a while of real time.
    bool settle(float dt = kFrame);
    // Steps frames for a while of real time, so that late answers can come.
    void stepFor(std::chrono::milliseconds duration, float dt = kFrame);
    static constexpr float kFrame = engine::HeadlessDriver::kFrame;
    static constexpr float kStill = 0.0001f;
    static constexpr float kFrozen = 0.0f; // game time stands still: no game timer moves
    // Frames of kFrame, but game time never runs ahead of real time, as on a
    // player's device: a game-time guard then fires only once as much real
    // time has passed, never because frames ran faster than a slow server.
    static constexpr float kRealTime = -1.0f;
    // The logged requests to the game's routes (the controls are not logged).
    size_t logCount();
    nlohmann::json logEntry(size_t index);
    void fault(const std::string& query, const std::string& body = "");
    // The next request to `path` waits at the server until release(name).
    void hold(const std::string& path, const std::string& name = "");
    void release(const std::string& name = "");
    void setOnline(bool online);
    // Signs in as a guest through the facade and returns the player id.
    std::string signInAsGuest();

    std::unique_ptr<engine::HeadlessDriver> driver_;
    std::shared_ptr<host::TestHost> host_;
    std::shared_ptr<sdkbox::ScriptedSocialNetwork> social_;
};

} // namespace integration
