#pragma once

#include "records/BattleInfo.h"
#include "records/FacebookInfo.h"
#include "records/GameRoom.h"
#include "records/PlayerInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// Turns the texts of the score server, the battle server and the social
// network into records. Never fails: text that is not JSON, a root of another
// kind, a missing member or one of another kind all give the defaults.
class JsonParser {
public:
    JsonParser() = delete;

    // Strict: one value, nothing but white space after it, valid UTF-8, and
    // nested no deeper than kMaxDepth (replies never come close).
    static bool isJsonFormat(std::string text);
    static constexpr int kMaxDepth = 64;

    // A JSON object whose "head" object holds "code" 200.
    static bool httpOnlineParseIsSuccess(std::string text);
    // Outputs whose members are missing keep what the caller passed in.
    static void httpOnlineParseLogin(std::string text, PlayerInfo& player, std::string& host, int& port);
    static void httpOnlineParseGetRankPlayerInfos(std::string text, std::vector<PlayerInfo>& list);
    static PlayerInfo httpOnlineParseGetPlayerInfoByJson(const nlohmann::json& value);

    static bool pomeloOnlineParseIsSuccess(std::string text);
    static GameRoom pomeloOnlineParseEnterGameRoom(std::string text);
    static PlayerInfo pomeloOnlinePlayerLeaveGameRoomListener(std::string text);
    static void pomeloOnlineGameReadyStartListener(std::string text, float& seconds);
    static std::vector<BattlePoint> pomeloOnlineScoreChangeListener(std::string text);
    static void pomeloOnlineReceiveMessageListener(std::string text, int& seat, std::string& content);
    static PlayerInfo pomeloOnlineParseGetPlayerInfoByJson(const nlohmann::json& value);

    static FacebookInfo facebookParseGetMyInfo(std::string text);
    static std::vector<FacebookInfo> facebookParseGetFriends(std::string text);
};
