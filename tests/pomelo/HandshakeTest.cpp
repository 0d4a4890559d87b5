/*
 * Checks what the client sends and accepts in the handshake, and how long it waits before each
 * reconnect. The outgoing hello is compared as parsed JSON, so key order and spacing do not
 * matter. Replies go through one parser, which has to return zeros rather than throw when the body
 * is broken or has the wrong shape.
 */
#include "pomelo/Handshake.h"
#include "pomelo/ClientConfig.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace pomelo {
namespace {

TEST(HandshakeTest, HelloCarriesSysAndUser)
{
    const auto plain = nlohmann::json::parse(buildHandshake(""));
    EXPECT_TRUE(plain["sys"]["type"].is_string());
    EXPECT_TRUE(plain["sys"]["version"].is_string());
    EXPECT_EQ(plain["user"], nlohmann::json::object());
    const auto withUser = nlohmann::json::parse(buildHandshake(R"({"token":"t"})"));
    EXPECT_EQ(withUser["user"]["token"], "t");
}

TEST(HandshakeTest, ReplyReadsCodeHeartbeatAndDictionary)
{
    const auto accepted = parseHandshakeReply(
        R"({"code":200,"sys":{"heartbeat":10,"useDict":true,"routeToCode":{"a.b.c":5},"codeToRoute":{"5":"a.b.c"}}})");
    EXPECT_EQ(accepted.code, 200);
    EXPECT_EQ(accepted.heartbeatSeconds, 10);
    EXPECT_EQ(accepted.dictionary.codeFor("a.b.c"), std::optional<uint16_t>(5));

    struct Case {
        const char* body;
        int code;
        int heartbeat;
    };
    // Code and heartbeat fall back to 0 independently: a negative or huge heartbeat is dropped
    // while the 200 beside it is kept, and a code given as the string "200" does not count as a
    // number.
    for (const Case c :
         {Case{R"({"code":500})", 500, 0}, Case{R"({"code":200,"sys":{}})", 200, 0},
          Case{R"({"code":200,"sys":{"heartbeat":-3}})", 200, 0},
          Case{R"({"code":200,"sys":{"heartbeat":1e12}})", 200, 0}, Case{R"({"code":"200"})", 0, 0},
          Case{"not json", 0, 0}, Case{"", 0, 0}, Case{"[200]", 0, 0}}) {
        const auto reply = parseHandshakeReply(c.body);
        EXPECT_EQ(reply.code, c.code) << c.body;
        EXPECT_EQ(reply.heartbeatSeconds, c.heartbeat) << c.body;
    }
}

TEST(ReconnectDelayTest, DoublesFromTheFirstDelayUpToTheCap)
{
    ClientConfig config; // 2 s first, 30 s longest, exponential
    std::vector<long long> seconds;
    for (int attempt = 1; attempt <= 7; ++attempt) {
        seconds.push_back(
            std::chrono::duration_cast<std::chrono::seconds>(reconnectDelayFor(config, attempt)).count());
    }
    // Attempt n waits 2 * 2^(n-1) seconds: attempt 4 gives 16, and attempt 5 would give 32 but is
    // held at 30.
    EXPECT_EQ(seconds, (std::vector<long long>{2, 4, 8, 16, 30, 30, 30}));
    config.reconnectExponential = false;
    EXPECT_EQ(reconnectDelayFor(config, 5), std::chrono::milliseconds(2000));
    EXPECT_EQ(reconnectDelayFor(config, 1000000), std::chrono::milliseconds(2000));
}

} // namespace
} // namespace pomelo
