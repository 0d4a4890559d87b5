/*
 * Decodes JSON replies and pushes into plain records. A decoder that takes text first parses it
 * with json_read::parse, which in turn calls isJsonFormat here, so malformed or too deeply nested
 * text is turned away before a tree is built. It then steps down to the part it needs, usually
 * "data", checks its kind and reads the members through the json_read helpers, which supply the
 * defaults. Success is a separate question: the record decoders do not look at "head", so callers
 * ask the success functions first. No state is kept between calls.
 */
#include "parsers/JsonParser.h"

#include "parsers/JsonRead.h"

#include <rapidjson/reader.h>

using json_read::member;
using json_read::readFlag;
using json_read::readFloat;
using json_read::readInt;
using json_read::readString;
using nlohmann::json;

namespace {

// Reads the text and nothing past it: RapidJSON's string stream trusts the
// terminator, and its UTF-8 check reads a truncated sequence's missing
// bytes beyond it.
class BoundedStream {
public:
    using Ch = char;
    // Keeps pointers into the text without copying it, so the text has to outlive the stream.
    BoundedStream(const char* text, size_t size) : begin_(text), at_(text), end_(text + size) {}
    // At the end this yields '\0', which RapidJSON takes as the end of input. Take() does the same
    // without advancing, so repeated reads stay within the bounds.
    Ch Peek() const { return at_ < end_ ? *at_ : '\0'; }
    Ch Take() { return at_ < end_ ? *at_++ : '\0'; }
    size_t Tell() const { return static_cast<size_t>(at_ - begin_); }
    // Only for parsing in place, which is never done here.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

private:
    const char* begin_;
    const char* at_;
    const char* end_;
};

// Counts nesting so that a hostile text cannot make the later tree deep.
struct DepthLimit : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthLimit> {
    int depth = 0;
    // Returning false makes the reader stop with an error. With a limit of 64, the 64th nested
    // level passes and the 65th ends the parse; objects and arrays count together.
    bool StartObject() { return ++depth <= JsonParser::kMaxDepth; }
    bool StartArray() { return ++depth <= JsonParser::kMaxDepth; }
    bool EndObject(rapidjson::SizeType) { return --depth >= 0; }
    bool EndArray(rapidjson::SizeType) { return --depth >= 0; }
};

// Gives a reference into root, so the caller has to keep root alive while using it. When "data" is
// missing it refers to a static null value, which fails the is_object() and is_array() tests and
// has no members, so callers need no null check.
const json& data(const json& root)
{
    static const json none;
    const json* found = member(root, "data");
    return found ? *found : none;
}

bool isSuccess(const std::string& text)
{
    const json root = json_read::parse(text);
    const json* head = member(root, "head");
    // The code is read as a number cut toward zero: 200 and 200.5 pass, while the string "200"
    // falls back to 0 and fails.
    return head && head->is_object() && readInt(*head, "code", 0) == 200;
}

// The score server's ranking entries differ from its player objects in the
// avatar default and the point and rank members.
PlayerInfo rankEntry(const json& value)
{
    PlayerInfo player;
    // An entry that is not an object still yields a default player, so the ranking list keeps one
    // element per entry received.
    if (!value.is_object()) {
        return player;
    }
    player.id = readString(value, "user_id");
    player.name = readString(value, "user_name");
    player.avatar = readString(value, "avatar");
    player.summary = readString(value, "summary");
    player.country = readString(value, "country");
    player.coin = readInt(value, "coin");
    player.star = readInt(value, "star");
    player.crown = readInt(value, "crown");
    player.speed = readFloat(value, "speed");
    player.point = readInt(value, "point");
    player.rank = readInt(value, "rank");
    player.level = readInt(value, "level", 1);
    return player;
}

FacebookInfo socialUser(const json& value)
{
    FacebookInfo info;
    info.userId = readString(value, "id");
    info.userName = readString(value, "name");
    return info;
}

} // namespace

bool JsonParser::isJsonFormat(std::string text)
{
    // A NUL would end the reader's stream early and hide what follows it.
    if (text.empty() || text.find('\0') != std::string::npos) {
        // Both an empty text and one with a NUL inside are rejected before RapidJSON sees them.
        return false;
    }
    rapidjson::Reader reader;
    BoundedStream stream(text.data(), text.size());
    DepthLimit handler;
    // The iterative parser keeps its state on a heap stack instead of recursing, so nesting does
    // not use up the call stack. The encoding flag adds the UTF-8 check. Without the
    // stop-when-done flag, anything but white space after the first value is an error.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    // Covers syntax errors as well as a stop requested by DepthLimit.
    if (reader.Parse<kFlags>(stream, handler).IsError()) {
        return false;
    }
    return true;
}

bool JsonParser::httpOnlineParseIsSuccess(std::string text)
{
    // Both servers wrap their replies in the same "head", so this and pomeloOnlineParseIsSuccess
    // share one test.
    return isSuccess(text);
}

void JsonParser::httpOnlineParseLogin(std::string text, PlayerInfo& player, std::string& host, int& port)
{
    const json root = json_read::parse(text);
    const json& payload = data(root);
    if (!payload.is_object()) {
        return;
    }
    if (const json* user = member(payload, "user"); user && user->is_object()) {
        // The player is replaced as a whole: members missing from "user" become defaults and do
        // not keep the caller's values. Without a "user" object the caller's player stays
        // untouched.
        player = httpOnlineParseGetPlayerInfoByJson(*user);
    }
    if (const json* connector = member(payload, "connector"); connector && connector->is_object()) {
        // Members that are missing keep what the caller passed in.
        host = readString(*connector, "host", host);
        // The old value serves as the fallback: a connector with just a "host" changes the host
        // and leaves a port of 3010 at 3010.
        port = readInt(*connector, "port", port);
    }
}

void JsonParser::httpOnlineParseGetRankPlayerInfos(std::string text, std::vector<PlayerInfo>& list)
{
    const json root = json_read::parse(text);
    const json& payload = data(root);
    if (!payload.is_array()) {
        return;
    }
    for (const json& entry : payload) {
        // Entries are appended without clearing the list, so a caller can collect several pages
        // but has to empty the list for a fresh ranking.
        list.push_back(rankEntry(entry));
    }
}

namespace {
// The fields both servers name alike; only the id, name and room fields differ.
void readSharedPlayerFields(const json& value, PlayerInfo& player)
{
    player.avatar = readString(value, "avatar", "0");
    player.country = readString(value, "country");
    player.coin = readInt(value, "coin");
    player.star = readInt(value, "star");
    player.crown = readInt(value, "crown");
    player.speed = readFloat(value, "speed");
    player.level = readInt(value, "level", 1);
}
} // namespace

PlayerInfo JsonParser::httpOnlineParseGetPlayerInfoByJson(const json& value)
{
    PlayerInfo player;
    if (!value.is_object()) {
        return player;
    }
    player.id = readString(value, "user_id");
    player.name = readString(value, "user_name");
    player.summary = readString(value, "summary");
    player.roomId = readInt(value, "room_id");
    // Point, rank and seat number are not read here and keep the record's own defaults.
    readSharedPlayerFields(value, player);
    return player;
}

bool JsonParser::pomeloOnlineParseIsSuccess(std::string text)
{
    return isSuccess(text);
}

GameRoom JsonParser::pomeloOnlineParseEnterGameRoom(std::string text)
{
    GameRoom room;
    const json root = json_read::parse(text);
    // Expects {"data":{"room":{"id":7,"song":3,"players":[...]}}}. member() returns null for a
    // value that is not an object, so a missing "data" needs no test of its own.
    const json* found = member(data(root), "room");
    if (!found || !found->is_object()) {
        return room;
    }
    room.song = readInt(*found, "song");
    room.roomId = readInt(*found, "id");
    if (const json* players = member(*found, "players"); players && players->is_array()) {
        for (const json& player : *players) {
            // Players keep the order of the reply; an element that is not an object becomes a
            // default player.
            room.players.push_back(pomeloOnlineParseGetPlayerInfoByJson(player));
        }
    }
    return room;
}

PlayerInfo JsonParser::pomeloOnlinePlayerLeaveGameRoomListener(std::string text)
{
    const json root = json_read::parse(text);
    const json& payload = data(root);
    if (!payload.is_object()) {
        return PlayerInfo();
    }
    const json* player = member(payload, "player");
    // A "player" of another kind than object is handled inside the called decoder, which then
    // returns a default record.
    return player ? pomeloOnlineParseGetPlayerInfoByJson(*player) : PlayerInfo();
}

void JsonParser::pomeloOnlineGameReadyStartListener(std::string text, float& seconds)
{
    const json root = json_read::parse(text);
    const json& payload = data(root);
    if (payload.is_object()) {
        // The member holds milliseconds despite its name: 1500 becomes 1.5. A missing member gives
        // 0, but without a "data" object the caller's value stays.
        seconds = static_cast<float>(readInt(payload, "seconds") / 1000.0);
    }
}

std::vector<BattlePoint> JsonParser::pomeloOnlineScoreChangeListener(std::string text)
{
    std::vector<BattlePoint> points;
    const json root = json_read::parse(text);
    const json* list = member(data(root), "points");
    if (!list || !list->is_array()) {
        return points;
    }
    for (const json& entry : *list) {
        BattlePoint point;
        point.playerId = readString(entry, "player_id");
        point.point = readInt(entry, "point");
        // The flag has to be a number: 1 gives true, while a JSON true is not a number and gives
        // the default, false.
        point.isOver = readFlag(entry, "is_over");
        points.push_back(point);
    }
    return points;
}

void JsonParser::pomeloOnlineReceiveMessageListener(std::string text, int& seat, std::string& content)
{
    const json root = json_read::parse(text);
    const json& payload = data(root);
    // With a "data" object both outputs are overwritten, missing members giving 0 and empty text;
    // otherwise neither is touched.
    if (payload.is_object()) {
        seat = readInt(payload, "seat_num");
        content = readString(payload, "content");
    }
}

PlayerInfo JsonParser::pomeloOnlineParseGetPlayerInfoByJson(const json& value)
{
    PlayerInfo player;
    if (!value.is_object()) {
        return player;
    }
    // The battle server prefixes its names with "player_" where the score server uses "user_", and
    // it adds the seat number.
    player.id = readString(value, "player_id");
    player.name = readString(value, "player_name");
    player.seatNum = readInt(value, "seat_num");
    readSharedPlayerFields(value, player);
    return player;
}

FacebookInfo JsonParser::facebookParseGetMyInfo(std::string text)
{
    const json root = json_read::parse(text);
    // The user's members sit directly in the root here, without a "data" wrapper.
    return root.is_object() ? socialUser(root) : FacebookInfo();
}

std::vector<FacebookInfo> JsonParser::facebookParseGetFriends(std::string text)
{
    std::vector<FacebookInfo> friends;
    const json root = json_read::parse(text);
    const json* list = member(root, "friends");
    // The list is nested as {"friends":{"data":[...]}}. The null test comes first because member()
    // takes a reference.
    list = list ? member(*list, "data") : nullptr;
    if (!list || !list->is_array()) {
        return friends;
    }
    for (const json& entry : *list) {
        friends.push_back(socialUser(entry));
    }
    return friends;
}
