// The score server's six operations: logins, player upload, rankings, friends and song scores.
#pragma once

#include "PlayerStore.h"
#include "Reply.h"

#include <map>
#include <optional>
#include <string>

namespace scoreserver {

struct BattleAddress {
    std::string host;
    int port = 0;
};

struct ApiRequest {
    std::string method;
    std::string path; // decoded, with its leading "/"
    std::multimap<std::string, std::string> params;
    std::string contentType;
    std::string body;
};

class ScoreApi {
public:
    // Without a battle address the login replies name none, which the client reads as a failed login.
    ScoreApi(PlayerStore& store, std::optional<BattleAddress> battle);

    // nullopt when the path is none of the operations' (the caller may serve a file instead).
    std::optional<Reply> handle(const ApiRequest& request);

private:
    Reply quickLogin(const ApiRequest& request);
    Reply socialLogin(const ApiRequest& request);
    Reply uploadPlayer(const ApiRequest& request);
    Reply rank(const ApiRequest& request, RankKind kind);
    Reply uploadSongRecord(const ApiRequest& request);
    Reply uploadFriends(const ApiRequest& request);
    Reply loginReply(const std::optional<Player>& player);

    PlayerStore& store_;
    std::optional<BattleAddress> battle_;
};

} // namespace scoreserver
