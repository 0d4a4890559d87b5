// A score server of its own for each test, on a free loopback port, with a fresh database,
// a battle address and a promotion folder; plus the requests the game's client sends.
#pragma once

#include "integration/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace integration {

inline const char* kJsonType = "application/json; charset=utf-8";

std::string scoreServerBinary();

struct HttpAnswer {
    bool transferred = false; // false: the connection failed or timed out
    int status = 0;
    std::string body;
    nlohmann::json json() const; // discarded when the body is not JSON
    // The failure envelope the client decodes: a JSON object whose "head"."code" is not 200.
    int headCode() const;
};

class ScoreServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts (or restarts) the server on the same database; extra arguments are appended.
    void startServer(const std::vector<std::string>& extra = {});
    std::optional<int> stopServer();

    // Sends with the one header the game sends, "Content-Type: application/json; charset=utf-8".
    HttpAnswer send(const std::string& method, const std::string& target, const std::string& body = "",
                    std::optional<std::string> contentType = std::string(kJsonType),
                    std::chrono::milliseconds readTimeout = std::chrono::seconds(30));
    HttpAnswer control(const std::string& method, const std::string& target, const std::string& body = "");

    // The game's bodies, compact with keys in ascending order.
    HttpAnswer quickLogin(const std::string& imei, const std::string& name = "user122701a",
                          const std::string& country = "GB");
    std::string quickLoginId(const std::string& imei, const std::string& name = "user122701a");
    HttpAnswer socialLogin(const std::string& openid, const std::string& name, const std::string& visitorId,
                           const std::string& avatar = "https://graph.example/1/picture");
    HttpAnswer uploadPlayer(const nlohmann::json& record);
    HttpAnswer uploadSongRecord(const std::string& userId, int song, int point);
    HttpAnswer uploadFriends(const std::string& userId, const std::vector<std::string>& openids,
                             const std::string& version = "1700000000.1234567890123456");
    HttpAnswer rank(const std::string& path, const std::string& userId, int skip, int limit, int isFan,
                    std::optional<int> songId = std::nullopt);

    // A player record as the game uploads it.
    static nlohmann::json playerRecord(const std::string& userId, int crown, int star, double speed = 0.0);
    nlohmann::json requestLog();
    // Requests the server is holding now (a "hold" fault), and a wait for a count of them that
    // gives up only when the server never gets there.
    int heldRequests();
    bool waitUntilHeld(int count, std::chrono::milliseconds deadline = std::chrono::seconds(20));

    TempFolder folder_;
    std::string database_;
    std::string staticFolder_;
    ServerProcess server_;
};

} // namespace integration
