/*
 * Feeds JSON texts to the static readers of JsonParser and checks the records, flags and output
 * arguments they fill. Each text first has to be well-formed as a whole; if it is not, the reader
 * gives an empty result or leaves the caller's values alone. Inside a well-formed text a missing
 * member, or one of the wrong kind, falls back to a default that depends on the reader. Much of
 * the checking separates these outcomes: a new PlayerInfo has level 0 and avatar "", while one
 * read from an empty object has level 1. Most tests are tables whose rows pair a text with its
 * expected result.
 */
#include "parsers/JsonParser.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Balanced, and so valid except for its depth of 100000. A parser that makes one nested call per
// bracket could run out of stack on it.
const std::string kDeep = std::string(100000, '[') + std::string(100000, ']');

TEST(JsonParserTest, WellFormednessIsStrict)
{
    struct Case {
        std::string text;
        bool wellFormed;
    };
    // The text with a zero byte gives its length of 5, since a string built from the plain literal
    // would end at the zero and leave a valid "{}". In the bytes c3 28 the second is no
    // continuation byte, and ed a0 80 would decode to U+D800. The last two rows fix the nesting
    // limit: 64 levels pass and 65 fail.
    const std::vector<Case> cases = {
        {"", false},
        {"hello", false},
        {"{}", true},
        {" [1, 2] \n", true},
        {"{} x", false},
        {"{}{}", false},
        {"{\"a\":1,}", false},
        {"/* c */ {}", false},
        {"NaN", false},
        {"1e400", false}, // beyond a double
        {std::string("{}\0{}", 5), false},
        {"{\"s\":\"\xc3\x28\"}", false},     // invalid UTF-8
        {"{\"s\":\"\xed\xa0\x80\"}", false}, // an encoded surrogate
        {"{\"s\":\"caf\xc3\xa9\"}", true},
        {"{\"data\":{\"points\":[{\"\xf0t", false}, // a sequence cut short at the very end
        {"\"\xe2\x82", false},
        {kDeep, false},
        {std::string(64, '[') + std::string(64, ']'), true},
        {std::string(65, '[') + std::string(65, ']'), false},
    };
    for (const Case& c : cases) {
        // The message shows only the first 40 bytes, since the deep text alone is 200000 long.
        EXPECT_EQ(JsonParser::isJsonFormat(c.text), c.wellFormed) << c.text.substr(0, 40);
    }
}

// The HTTP and the battle reader run over the same rows and must agree on each of them.
TEST(JsonParserTest, SuccessNeedsHeadCodeTheNumber200)
{
    struct Case {
        const char* text;
        bool success;
    };
    // The code has to be a number inside an object named head at the top level. It is cut to a
    // whole number before the comparison, so 200.7 becomes 200 and passes, while the text "200" is
    // not converted and fails. Anything after the closing brace spoils the text even when the head
    // is right.
    const std::vector<Case> cases = {
        {R"({"head":{"code":200}})", true},
        {R"({"head":{"code":200.0,"msg":"x"},"data":null})", true},
        {R"({"head":{"code":200.7}})", true}, // numbers are cut toward zero
        {R"({"head":{"code":"200"}})", false},
        {R"({"head":{"code":201}})", false},
        {R"({"head":{}})", false},
        {R"({"head":200})", false},
        {R"({"code":200})", false},
        {R"([{"head":{"code":200}}])", false},
        {R"({"head":{"code":200}} trailing)", false},
        {"", false},
        {"<html>busy</html>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonParser::httpOnlineParseIsSuccess(c.text), c.success) << c.text;
        EXPECT_EQ(JsonParser::pomeloOnlineParseIsSuccess(c.text), c.success) << c.text;
    }
}

TEST(JsonParserTest, LoginReplyFillsPlayerHostAndPort)
{
    PlayerInfo player;
    std::string host;
    int port = 0;
    // The adjacent literals form one text. The player comes from data.user, host and port from
    // data.connector. Coin is a whole number, so 12.9 is read as 12, while speed keeps its
    // fraction.
    JsonParser::httpOnlineParseLogin(
        R"({"data":{"connector":{"host":"10.0.0.5","port":3014},"user":{"avatar":"2","coin":12.9,"country":"GB",)"
        R"("crown":3,"level":7,"room_id":4,"speed":1234.5,"star":-2,"summary":"hi","user_id":"42","user_name":"Ada"}},)"
        R"("head":{"code":200}})",
        player, host, port);
    EXPECT_EQ(player.id, "42");
    EXPECT_EQ(player.name, "Ada");
    EXPECT_EQ(player.avatar, "2");
    EXPECT_EQ(player.summary, "hi");
    EXPECT_EQ(player.country, "GB");
    EXPECT_EQ(player.coin, 12);
    EXPECT_EQ(player.star, -2);
    EXPECT_EQ(player.crown, 3);
    EXPECT_EQ(player.level, 7);
    EXPECT_EQ(player.roomId, 4);
    EXPECT_FLOAT_EQ(player.speed, 1234.5f);
    EXPECT_EQ(host, "10.0.0.5");
    EXPECT_EQ(port, 3014);
}

TEST(JsonParserTest, LoginReplyPartsMissingKeepWhatTheCallerPassed)
{
    struct Case {
        const char* text;
        std::string id;
        std::string avatar;
        int level;
        std::string host;
        int port;
    };
    // A user object that is present but nearly empty still sets defaults, here avatar "0" and
    // level 1. If user is missing or not an object, the player is not touched and keeps avatar ""
    // and level 0. Connector members of the wrong kind, such as the number 5 as host, are passed
    // over without any conversion.
    const std::vector<Case> cases = {
        {R"({"head":{"code":200}})", "", "", 0, "", 0},
        {R"({"data":{"user":{"user_id":"7"}}})", "7", "0", 1, "", 0},
        {R"({"data":{"connector":{"host":"h"}}})", "", "", 0, "h", 0},
        {R"({"data":{"connector":{"host":5,"port":"9"}}})", "", "", 0, "", 0},
        {R"({"data":{"user":[],"connector":null}})", "", "", 0, "", 0},
        {R"({"data":[1,2]})", "", "", 0, "", 0},
        {"not json", "", "", 0, "", 0},
    };
    for (const Case& c : cases) {
        // New for each row, so that values filled by one text cannot hide a gap in the next.
        PlayerInfo player;
        std::string host;
        int port = 0;
        JsonParser::httpOnlineParseLogin(c.text, player, host, port);
        EXPECT_EQ(player.id, c.id) << c.text;
        EXPECT_EQ(player.avatar, c.avatar) << c.text;
        EXPECT_EQ(player.level, c.level) << c.text;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    // Members that are missing keep the caller's values.
    PlayerInfo player;
    // The rows above start from "" and 0, where a value that is kept looks the same as one reset
    // to a default. Starting from "x" and 5 tells them apart: the port given as the text "9" must
    // leave the 5.
    std::string host = "x";
    int port = 5;
    JsonParser::httpOnlineParseLogin(R"({"data":{"connector":{"port":"9"}}})", player, host, port);
    EXPECT_EQ(host, "x");
    EXPECT_EQ(port, 5);
}

// One member is enough to show how whole numbers are read: fractions are cut toward zero, values
// outside the int range stop at its ends, and anything that is not a number gives 0.
TEST(JsonParserTest, MemberKindsFollowTheReaderRules)
{
    // Each row: the "coin" member as sent and the int read from it.
    struct Case {
        const char* coin;
        int expected;
    };
    // The large values cover different number kinds: 1e20 is a floating value,
    // 18446744073709551615 is the largest unsigned 64-bit integer and -9223372036854775808 the
    // smallest signed one. Each needs its own range check before it becomes an int. 2147483647 is
    // INT_MAX itself and passes unchanged.
    const std::vector<Case> cases = {
        {"12.9", 12},
        {"-12.9", -12},
        {"\"12\"", 0},
        {"null", 0},
        {"true", 0},
        {"1e20", INT_MAX},
        {"-1e20", INT_MIN},
        {"18446744073709551615", INT_MAX},
        {"-9223372036854775808", INT_MIN},
        {"2147483647", INT_MAX},
        {"[]", 0},
    };
    for (const Case& c : cases) {
        // The row's text is inserted as it stands, so the quotes in "\"12\"" are what makes that
        // member a string.
        const std::string text = std::string(R"({"data":{"user":{"coin":)") + c.coin + "}}}";
        PlayerInfo player;
        std::string host;
        int port = 0;
        JsonParser::httpOnlineParseLogin(text, player, host, port);
        EXPECT_EQ(player.coin, c.expected) << c.coin;
    }
    PlayerInfo player;
    std::string host;
    int port = 0;
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38. The number 7 as a
    // name gives the empty default, and the null avatar gives "0".
    JsonParser::httpOnlineParseLogin(R"({"data":{"user":{"speed":1e300,"user_name":7,"avatar":null}}})",
                                     player, host, port);
    EXPECT_GT(player.speed, 3.0e38f); // clamped to the float range, not undefined
    EXPECT_EQ(player.name, "");
    EXPECT_EQ(player.avatar, "0");
}

TEST(JsonParserTest, RankEntriesHaveTheirOwnDefaults)
{
    std::vector<PlayerInfo> list;
    JsonParser::httpOnlineParseGetRankPlayerInfos(
        R"({"data":[{"user_id":"1","point":990,"rank":1,"speed":3.5,"avatar":"http://x/a.jpg"},{},null,)"
        R"({"user_id":"9","rank":0,"level":4}],"head":{"code":200}})",
        list);
    // No entry is dropped, so positions in the list match those in the reply: the empty object and
    // the null each take a place, with different defaults.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].id, "1");
    EXPECT_EQ(list[0].point, 990);
    EXPECT_EQ(list[0].rank, 1);
    EXPECT_EQ(list[0].avatar, "http://x/a.jpg");
    EXPECT_FLOAT_EQ(list[0].speed, 3.5f);
    EXPECT_EQ(list[1].avatar, ""); // not "0" in rankings
    EXPECT_EQ(list[1].level, 1);
    EXPECT_EQ(list[2].id, ""); // not an object: a new record
    EXPECT_EQ(list[2].level, 0);
    EXPECT_EQ(list[3].level, 4);

    // Starts with one record, so clearing the list or appending to it would both change the size.
    std::vector<PlayerInfo> kept{PlayerInfo()};
    JsonParser::httpOnlineParseGetRankPlayerInfos(R"({"data":{"user_id":"1"}})", kept);
    JsonParser::httpOnlineParseGetRankPlayerInfos("", kept);
    EXPECT_EQ(kept.size(), 1u); // appends only, and only from an array
}

TEST(JsonParserTest, BattleRoomAndSeatPushes)
{
    const GameRoom room = JsonParser::pomeloOnlineParseEnterGameRoom(
        R"({"data":{"room":{"id":17,"song":33,"players":[{"player_id":"a","player_name":"A","seat_num":1},)"
        R"({"player_id":"b","seat_num":2,"avatar":"http://p/b","level":9},{"player_id":"c","seat_num":4},null]}}})");
    EXPECT_EQ(room.roomId, 17);
    EXPECT_EQ(room.song, 33);
    ASSERT_EQ(room.players.size(), 4u);
    EXPECT_EQ(room.players[0].name, "A");
    EXPECT_EQ(room.players[0].avatar, "0");
    EXPECT_EQ(room.players[0].level, 1);
    EXPECT_EQ(room.players[1].seatNum, 2);
    EXPECT_EQ(room.players[1].level, 9);
    // The null entry gives a blank player and not a shorter list.
    EXPECT_EQ(room.players[3].id, "");

    // Four ways to have no room: a malformed text, a room that is an array, a room whose players
    // are an object and not a list, and a top level that is no object.
    for (const char* empty : {"", R"({"data":{"room":[]}})", R"({"data":{"room":{"players":{}}}})", "[]"}) {
        const GameRoom none = JsonParser::pomeloOnlineParseEnterGameRoom(empty);
        EXPECT_EQ(none.roomId, 0) << empty;
        EXPECT_TRUE(none.players.empty()) << empty;
    }

    EXPECT_EQ(
        JsonParser::pomeloOnlinePlayerLeaveGameRoomListener(R"({"data":{"player":{"player_id":"z"}}})").id,
        "z");
    EXPECT_EQ(JsonParser::pomeloOnlinePlayerLeaveGameRoomListener(R"({"data":{}})").id, "");
    // A malformed text gives a new record with avatar "", unlike a player object without an
    // avatar, which gets "0".
    EXPECT_EQ(JsonParser::pomeloOnlinePlayerLeaveGameRoomListener("oops").avatar, "");
}

TEST(JsonParserTest, BattleTimingScoreAndChatPushes)
{
    struct SecondsCase {
        const char* text;
        float expected;
    };
    // The value is in milliseconds and is divided by 1000, so 2500 gives 2.5. When data is an
    // object, a missing or non-numeric member gives 0; when data is something else or the text is
    // malformed, the caller's -1 stays.
    for (const SecondsCase& c : std::vector<SecondsCase>{{R"({"data":{"seconds":3000}})", 3.0f},
                                                         {R"({"data":{"seconds":2500}})", 2.5f},
                                                         {R"({"data":{"seconds":"3000"}})", 0.0f},
                                                         {R"({"data":{}})", 0.0f},
                                                         {R"({"data":7})", -1.0f},
                                                         {"", -1.0f}}) {
        float seconds = -1.0f;
        JsonParser::pomeloOnlineGameReadyStartListener(c.text, seconds);
        EXPECT_FLOAT_EQ(seconds, c.expected) << c.text;
    }

    const auto points = JsonParser::pomeloOnlineScoreChangeListener(
        R"({"data":{"points":[{"player_id":"a","point":57,"is_over":1},{"player_id":"b","is_over":0},)"
        R"({"player_id":"c","is_over":true},{"player_id":"d","is_over":0.5},7]}})");
    // The bare 7 counts as an entry too, with an empty player id.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].point, 57);
    EXPECT_TRUE(points[0].isOver);
    EXPECT_FALSE(points[1].isOver);
    EXPECT_FALSE(points[2].isOver); // a flag is a number
    // 0.5 counts as set, so the flag is compared with zero before any cut to a whole number, which
    // would have made it 0.
    EXPECT_TRUE(points[3].isOver);
    EXPECT_EQ(points[4].playerId, "");
    EXPECT_TRUE(JsonParser::pomeloOnlineScoreChangeListener(R"({"data":{"points":{}}})").empty());

    int seat = -1;
    std::string content = "old";
    JsonParser::pomeloOnlineReceiveMessageListener(R"({"data":{"seat_num":3,"content":"[EMO12]"}})", seat,
                                                   content);
    EXPECT_EQ(seat, 3);
    EXPECT_EQ(content, "[EMO12]");
    JsonParser::pomeloOnlineReceiveMessageListener(R"({"data":"x"})", seat, content);
    EXPECT_EQ(seat, 3); // left as it was
    // Here data is an object, so both outputs are written: the missing seat becomes 0 and the
    // number given as content becomes "". With data as a plain text, just above, neither was
    // touched.
    JsonParser::pomeloOnlineReceiveMessageListener(R"({"data":{"content":5}})", seat, content);
    EXPECT_EQ(seat, 0);
    EXPECT_EQ(content, "");
}

TEST(JsonParserTest, SocialProfileAndFriends)
{
    // The profile's members sit at the top level, with no head or data around them. A missing id
    // leaves only that field empty, and an array at the top gives an empty profile.
    const FacebookInfo me = JsonParser::facebookParseGetMyInfo(R"({"id":"1001","name":"Ada"})");
    EXPECT_EQ(me.userId, "1001");
    EXPECT_EQ(me.userName, "Ada");
    EXPECT_EQ(me.avatar, "");
    EXPECT_EQ(JsonParser::facebookParseGetMyInfo(R"({"name":"Ada"})").userId, "");
    EXPECT_EQ(JsonParser::facebookParseGetMyInfo(R"(["1001"])").userName, "");

    const auto friends = JsonParser::facebookParseGetFriends(
        R"({"friends":{"data":[{"id":"1","name":"B"},{"name":"no id"},3]},"id":"1001"})");
    // An entry without an id stays in the list, and so does the number 3, as a blank friend. Only
    // friends.data being absent or not an array gives an empty list.
    ASSERT_EQ(friends.size(), 3u);
    EXPECT_EQ(friends[0].userId, "1");
    EXPECT_EQ(friends[1].userName, "no id");
    EXPECT_EQ(friends[2].userId, "");
    EXPECT_TRUE(JsonParser::facebookParseGetFriends(R"({"id":"1001"})").empty());
    EXPECT_TRUE(JsonParser::facebookParseGetFriends(R"({"friends":{"data":{}}})").empty());
}

TEST(JsonParserTest, HostileTextsGiveDefaults)
{
    // Each text must be rejected whole. The two with broken UTF-8 carry a head code of 200 and
    // still may not count as success, since the damage sits elsewhere in the same text. A number
    // of 5000 nines is beyond a double and makes the text malformed, while the 300 nines further
    // down, just under 1e300, still fit and are clamped.
    const std::vector<std::string> texts = {
        kDeep,
        std::string(R"({"data":)") + kDeep + "}",
        "{\"head\":{\"code\":200},\"data\":{\"user\":{\"user_name\":\"\xc3\x28\"}}}",
        "{\"head\":{\"code\":200},\"data\":{\"user\":{\"user_name\":\"\xff\xfe\"}}}",
        R"({"head":{"code":1e999}})",
        std::string("{\"data\":{\"room\":{\"id\":") + std::string(5000, '9') + "}}}",
    };
    for (const std::string& text : texts) {
        PlayerInfo player;
        std::string host;
        int port = 0;
        JsonParser::httpOnlineParseLogin(text, player, host, port);
        EXPECT_EQ(player.name, "");
        EXPECT_FALSE(JsonParser::httpOnlineParseIsSuccess(text));
        std::vector<PlayerInfo> list;
        JsonParser::httpOnlineParseGetRankPlayerInfos(text, list);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(JsonParser::pomeloOnlineParseEnterGameRoom(text).roomId, 0);
        EXPECT_TRUE(JsonParser::facebookParseGetFriends(text).empty());
    }
    // A huge integer that a double still holds is clamped, not undefined.
    EXPECT_EQ(JsonParser::pomeloOnlineParseEnterGameRoom(std::string("{\"data\":{\"room\":{\"id\":") +
                                                         std::string(300, '9') + "}}}")
                  .roomId,
              INT_MAX);
}

TEST(JsonParserTest, PlayerObjectReadersTakeParsedValues)
{
    // The level tells the two cases apart: 0 is the untouched new record for a value that is no
    // object, 1 is the default given to an object without that member.
    EXPECT_EQ(JsonParser::httpOnlineParseGetPlayerInfoByJson(nlohmann::json::array()).level, 0);
    EXPECT_EQ(JsonParser::httpOnlineParseGetPlayerInfoByJson(nlohmann::json::object()).level, 1);
    EXPECT_EQ(JsonParser::pomeloOnlineParseGetPlayerInfoByJson(nlohmann::json("x")).avatar, "");
    EXPECT_EQ(JsonParser::pomeloOnlineParseGetPlayerInfoByJson(nlohmann::json::object()).avatar, "0");
}

} // namespace
