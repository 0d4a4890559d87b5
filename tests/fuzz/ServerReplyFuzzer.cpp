// Every server text goes through these readers; none may crash, leak or
// invoke undefined behaviour, whatever the bytes.
#include "parsers/JsonParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool wellFormed = JsonParser::isJsonFormat(text);
    const bool success = JsonParser::httpOnlineParseIsSuccess(text);
    if (success && !wellFormed) {
        std::abort();
    }
    PlayerInfo player;
    std::string host;
    int port = 0;
    JsonParser::httpOnlineParseLogin(text, player, host, port);
    std::vector<PlayerInfo> list;
    JsonParser::httpOnlineParseGetRankPlayerInfos(text, list);
    if (!wellFormed && (!list.empty() || !player.id.empty() || port != 0)) {
        std::abort(); // a text that is not JSON gives the defaults
    }
    JsonParser::pomeloOnlineParseIsSuccess(text);
    JsonParser::pomeloOnlineParseEnterGameRoom(text);
    JsonParser::pomeloOnlinePlayerLeaveGameRoomListener(text);
    float seconds = 0.0f;
    JsonParser::pomeloOnlineGameReadyStartListener(text, seconds);
    JsonParser::pomeloOnlineScoreChangeListener(text);
    int seat = 0;
    std::string content;
    JsonParser::pomeloOnlineReceiveMessageListener(text, seat, content);
    JsonParser::facebookParseGetMyInfo(text);
    JsonParser::facebookParseGetFriends(text);
    return 0;
}
