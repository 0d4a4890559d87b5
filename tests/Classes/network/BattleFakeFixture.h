// The battle client of the game against the protocol client's fake server:
// the test thread plays the server while a headless engine steps frames.
#pragma once

#include "network/PomeloOnline.h"
#include "state/Manager.h"

#include "pomelo/Message.h"
#include "pomelo/support/FakeServer.h"
#include "support/GameTest.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "plugins/host/HostActivity.h"
#include "plugins/host/TestHost.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <thread>

namespace battletest {

using namespace std::chrono_literals;
using pomelo::PackageType;
using pomelo::testing::FakeServer;
using State = PomeloOnline::InternetState;

// Reconnect waits of 20 ms, capped at 100 ms, let a test drop the connection without a long pause.
inline pomelo::ClientConfig fastConfig()
{
    pomelo::ClientConfig config;
    config.connectTimeout = std::chrono::seconds(2);
    config.reconnectDelay = std::chrono::milliseconds(20);
    config.reconnectDelayMax = std::chrono::milliseconds(100);
    config.reconnectExponential = false;
    return config;
}

// One thread plays both the server and the frame loop, so a test has to alternate between them:
// the client's results reach callbacks only while frames are stepped, and a blocking read from the
// server steps none.
class BattleFakeTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        engine::Log::setStderrEnabled(false);
        host_ = std::make_shared<host::TestHost>();
        // This uses host_, so it has to follow its creation, and it comes before the host is
        // installed so that the first question already finds the device online.
        setOnline(true);
        host::HostActivityClass::setInstance(host_);
        PlayerInfo me;
        me.id = "me-1";
        Manager::setMyPlayerInfo(me);
        online_ = engine::createRef<PomeloOnline>(fastConfig());
        online_->setHostPort("127.0.0.1", server_.port());
    }
    void TearDown() override
    {
        // The client goes first, while the server and the host it works with still exist.
        online_.reset();
        host::HostActivityClass::setInstance(nullptr);
        engine::Log::setStderrEnabled(true);
        GameTest::TearDown();
    }

    // Sets what the game hears when it asks whether the device has a connection. It does not touch
    // the fake server, so a test can be offline with the server still running, or the reverse.
    void setOnline(bool online) { host_->setAnswer("isConnectionAvailable", online); }

    // Steps frames until the condition holds; false when the time ran out.
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The condition is tested before any frame, so one that already holds costs no step.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            driver.step();
            // The pause gives the client's network side time to work between frames.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Waits, without stepping a frame, until the client's own state is s.
    bool waitClientState(int state, std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (online_->client().getState() != state) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Waits until everything the client reported is queued for the next frame.
    bool waitQueued(size_t count, std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // At least count is enough. Stepping here would deliver the very events being counted.
        while (online_->client().queuedCount() < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // connectGame, the server's accept and handshake, frames until connected.
    void connectUp(PomeloOnline& online)
    {
        State result = State::FAILED;
        bool called = false;
        online.connectGame(
            [&](State state) {
                called = true;
                result = state;
            },
            false);
        // A failed assertion leaves only this helper, not the test that called it. The order is
        // fixed: the client must have started connecting before the server can accept and shake
        // hands.
        ASSERT_TRUE(server_.accept());
        ASSERT_TRUE(server_.handshake());
        ASSERT_TRUE(stepUntil([&] { return called; }));
        ASSERT_EQ(result, State::SUCCESS);
    }
    void connectUp() { connectUp(*online_); }

    // Connects and answers the enter request with success.
    void connectAndEnter()
    {
        connectUp();
        bool entered = false;
        online_->enterGameServer([&](State state) { entered = state == State::SUCCESS; }, false);
        // No frame runs while this blocks, so it relies on the enter request going out within the
        // call above.
        const pomelo::Message request = readRequest();
        answer(request.id, kSuccess);
        ASSERT_TRUE(stepUntil([&] { return entered; }));
        ASSERT_TRUE(online_->getIsConnectGameServer());
    }

    pomelo::Message readRequest(std::chrono::milliseconds timeout = 20s)
    {
        auto package = server_.readType(PackageType::Data, timeout);
        // A timeout or an undecodable body gives an empty message with id 0, which callers take as
        // no request yet.
        if (!package) {
            return {};
        }
        // The dictionary is empty, so routes are expected as plain text.
        auto decoded = pomelo::decodeMessage(package->body, pomelo::RouteDictionary());
        return decoded.message.value_or(pomelo::Message{});
    }
    // The id must be the one read from the request, as that is how the client finds the call being
    // answered. A push has no id and is told apart by its route.
    void answer(uint32_t id, const std::string& body)
    {
        server_.send(PackageType::Data, pomelo::testing::responseMessage(id, body));
    }
    void push(const std::string& route, const std::string& body)
    {
        server_.send(PackageType::Data, pomelo::testing::pushMessage(route, body));
    }

    static constexpr const char* kSuccess = R"({"head":{"code":200}})";
    static constexpr const char* kRefusal = R"({"head":{"code":500}})";

    std::shared_ptr<host::TestHost> host_;
    FakeServer server_;
    engine::RefPtr<PomeloOnline> online_;
};

} // namespace battletest
