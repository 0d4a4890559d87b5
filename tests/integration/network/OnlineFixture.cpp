/*
 * Gives the online tests a headless engine, a scripted host and a scripted social network, all
 * pointed at a local score server. SetUp builds these and signs the player out, and TearDown takes
 * them apart again, because the singletons and the Manager's state would otherwise leak into the
 * next test. Between the two, tests drive frames with stepUntil and settle, and shape the server's
 * answers through its control paths with fault, hold and release. The request log, read back from
 * the server, is what they count.
 */
#include "integration/network/OnlineFixture.h"

#include "network/Facebook.h"
#include "network/HttpAvatar.h"
#include "network/HttpOnline.h"
#include "network/Network.h"
#include "network/PomeloOnline.h"
#include "state/Manager.h"
#include "state/ServerSettings.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/HttpClient.h"

#include <algorithm>
#include <thread>

namespace integration {

void OnlineTest::SetUp()
{
    // Comes first because the server address below needs the port of the running server.
    ScoreServerTest::SetUp();
    engine::Log::setStderrEnabled(false);
    driver_ = std::make_unique<engine::HeadlessDriver>();
    host_ = std::make_shared<host::TestHost>();
    host_->setAnswer("getUniqueIdentifier", std::string("device-online-1"));
    host_->setAnswer("getCountryCode", std::string("TW"));
    // Writes its answer into host_, so the host must exist by now.
    setOnline(true);
    host::HostActivityClass::setInstance(host_);
    social_ = std::make_shared<sdkbox::ScriptedSocialNetwork>();
    sdkbox::PluginFacebook::setSocialNetwork(social_);
    ServerSettings::setScoreServerUrl("http://127.0.0.1:" + std::to_string(server_.port()) + "/");
    Manager::setMyPlayerInfo(PlayerInfo());
    Manager::setLoginStatus(LoginStatus::NONE);
}

void OnlineTest::TearDown()
{
    engine::HttpClient::destroyInstance(); // answers in flight reach nobody
    Network::destroyInstance();
    PomeloOnline::destroyInstance(); // a login made it; it belongs to this test's engine
    HttpAvatar::destroyInstance();
    Facebook::destroyInstance();
    sdkbox::PluginFacebook::setSocialNetwork(nullptr);
    host::HostActivityClass::setInstance(nullptr);
    Manager::setMyPlayerInfo(PlayerInfo());
    Manager::setLoginStatus(LoginStatus::NONE);
    // Goes after the singletons above, which are destroyed while the engine still exists.
    driver_.reset();
    engine::Log::setStderrEnabled(true);
    ScoreServerTest::TearDown();
}

// Steps frames until done() holds and returns false on timeout. With kRealTime a frame is stepped
// just when game time lags behind the wall clock; with another dt each pass steps once by that
// amount.
bool OnlineTest::stepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, float dt)
{
    const auto start = std::chrono::steady_clock::now();
    // kHungTest is the lower bound: a shorter timeout from the caller is raised to it.
    const auto deadline = start + std::max<std::chrono::milliseconds>(timeout, kHungTest);
    double gameSeconds = 0.0;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now > deadline) {
            return false;
        }
        if (dt != kRealTime) {
            driver_->step(1, dt);
        } else if (gameSeconds < std::chrono::duration<double>(now - start).count()) {
            driver_->step(1, kFrame);
            gameSeconds += kFrame;
        }
        // Gives the server and the client's threads time to work instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until no request is unanswered and no queued work is left. A retry that is still waiting
// for its time counts as neither, so settle can return in the middle of a retry loop.
bool OnlineTest::settle(float dt)
{
    return stepUntil(
        [] {
            return engine::HttpClient::getInstance()->unansweredCount() == 0 &&
                   engine::MainThreadQueue::instance().pendingCount() == 0;
        },
        kHungTest, dt);
}

// The duration is wall-clock time. Game time advances by dt per pass, so the two can differ
// widely.
void OnlineTest::stepFor(std::chrono::milliseconds duration, float dt)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        driver_->step(1, dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

size_t OnlineTest::logCount()
{
    return requestLog().size();
}

// An index past the end gives a null JSON value.
nlohmann::json OnlineTest::logEntry(size_t index)
{
    const nlohmann::json log = requestLog();
    return index < log.size() ? log[index] : nlohmann::json();
}

void OnlineTest::fault(const std::string& query, const std::string& body)
{
    const HttpAnswer answer = control("POST", "/__control/fault?" + query, body);
    ASSERT_EQ(answer.status, 200) << answer.body;
}

void OnlineTest::hold(const std::string& path, const std::string& name)
{
    // The values are joined unescaped, so they must already be fit for a query.
    fault("kind=hold&path=" + path + "&name=" + name);
}

void OnlineTest::release(const std::string& name)
{
    const HttpAnswer answer = control("POST", "/__control/release?name=" + name);
    ASSERT_EQ(answer.status, 200) << answer.body;
}

void OnlineTest::setOnline(bool online)
{
    host_->setAnswer("isConnectionAvailable", online);
}

// Returns the player's id, which the tests check or reuse. It uses EXPECT because ASSERT cannot be
// used in a function that returns a value.
std::string OnlineTest::signInAsGuest()
{
    bool done = false;
    bool ok = false;
    Network::getInstance()->quickLogin(
        [&](bool result) {
            done = true;
            ok = result;
        },
        0);
    EXPECT_TRUE(stepUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    control("DELETE", "/__control/log");
    return Manager::getMyPlayerInfo().id;
}

} // namespace integration
