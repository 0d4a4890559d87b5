/*
 * Pins the message layout byte for byte and checks that decoding undoes it. A message starts with
 * a flag byte holding the type shifted left by one, with the lowest bit telling whether the route
 * is a two-byte dictionary code. Then come a varint id for requests and responses, a route for
 * requests, notifies and pushes, and the body. Encoder and decoder each take their own dictionary,
 * so a test can give the two sides different ones.
 */
#include "pomelo/Message.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace pomelo {
namespace {

std::string hex(const std::string& data)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Taking each byte as unsigned keeps 0x80 and above from becoming a negative index where char
    // is signed.
    for (unsigned char c : data) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

TEST(MessageTest, RequestIdsAreLowGroupFirstVarints)
{
    struct Case {
        uint32_t id;
        const char* expected;
    };
    // Each byte carries seven bits, with the top bit set while more follow: 300 is 2 * 128 + 44,
    // so 44 | 0x80 = ac comes first, then 02.
    for (const Case c : {Case{1, "01"}, Case{127, "7f"}, Case{128, "8001"}, Case{300, "ac02"},
                         Case{16384, "808001"}, Case{0xFFFFFFFF, "ffffffff0f"}}) {
        std::string out;
        appendVarint(out, c.id);
        EXPECT_EQ(hex(out), c.expected) << c.id;
        Message message{MessageType::Response, c.id, {}, "{}"};
        const auto decoded = decodeMessage(encodeMessage(message, {}), {});
        ASSERT_TRUE(decoded.message) << decoded.error;
        EXPECT_EQ(decoded.message->id, c.id);
    }
}

TEST(MessageTest, RequestBytesWithPlainAndCompressedRoute)
{
    Message request{MessageType::Request, 300, "a.b.c", R"({"x":1})"};
    // 00 is a request with a plain route, ac02 is the id 300, and 05 is the length of the route
    // text that follows.
    EXPECT_EQ(hex(encodeMessage(request, {})), "00ac0205612e622e63" + hex(R"({"x":1})"));

    RouteDictionary dictionary;
    dictionary.add("a.b.c", 0x0102);
    // A route found in the dictionary sets the low flag bit, and its code follows high byte first
    // without a length byte.
    EXPECT_EQ(hex(encodeMessage(request, dictionary)), "01ac020102" + hex(R"({"x":1})"));

    Message notify{MessageType::Notify, 0, "a.b.c", "{}"};
    EXPECT_EQ(hex(encodeMessage(notify, {})), "0205612e622e637b7d");
}

TEST(MessageTest, PushesDecodeWithEitherRouteForm)
{
    RouteDictionary dictionary;
    dictionary.add("onPoint", 7);
    Message push{MessageType::Push, 0, "onPoint", R"({"data":{}})"};
    // The decoder has the filled dictionary both times, so a route sent as text must still decode
    // when a code for it exists.
    for (const RouteDictionary& used : {RouteDictionary(), dictionary}) {
        const auto decoded = decodeMessage(encodeMessage(push, used), dictionary);
        ASSERT_TRUE(decoded.message) << decoded.error;
        EXPECT_EQ(decoded.message->type, MessageType::Push);
        EXPECT_EQ(decoded.message->route, "onPoint");
        EXPECT_EQ(decoded.message->body, R"({"data":{}})");
    }
    const auto empty = decodeMessage(encodeMessage(Message{MessageType::Push, 0, "onStart", ""}, {}), {});
    ASSERT_TRUE(empty.message);
    EXPECT_EQ(empty.message->body, "");
}

TEST(MessageTest, MalformedMessagesAreReportedNotTrusted)
{
    RouteDictionary dictionary;
    dictionary.add("known", 1);
    struct Case {
        std::string data;
        const char* why;
    };
    // Flag byte 04 is a response, 06 a push with a plain route and 07 one with a compressed route.
    // In the 32-bit case four ff bytes supply 28 bits and 1f adds five more, one too many. The
    // explicit string lengths matter because a literal would otherwise end at its first zero byte.
    const std::vector<Case> cases = {
        {"", "empty"},
        {std::string(1, char(4 << 1)), "message type 4 does not exist"},
        {std::string(1, char(2 << 1)), "response without an id"},
        {std::string("\x04\x80\x80", 3), "id varint cut off"},
        {std::string("\x04\xff\xff\xff\xff\xff\x01", 7), "id longer than five groups"},
        {std::string("\x04\xff\xff\xff\xff\x1f", 6), "id past 32 bits"},
        {std::string("\x07\x00", 2), "compressed route cut off"},
        {std::string("\x07\x00\x02{}", 4), "route code not in the dictionary"},
        {std::string("\x06\x05on", 3), "plain route longer than the data"},
        {std::string("\x06", 1), "plain route length missing"},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeMessage(c.data, dictionary);
        EXPECT_FALSE(decoded.message) << c.why;
        EXPECT_FALSE(decoded.error.empty()) << c.why;
    }
}

TEST(MessageTest, DictionaryFromHandshakeSkipsBadEntries)
{
    const auto sys = nlohmann::json::parse(R"({
        "routeToCode": {"connector.entryHandler.enter": 1, "bad.code": 70000, "neg": -1, "str": "2"},
        "codeToRoute": {"1": "connector.entryHandler.enter", "3": "onPoint", "x": "nope", "4": 5}
    })");
    // Bad entries are dropped one by one without spoiling the rest: 70000 does not fit in 16 bits,
    // and code 4 maps to a number instead of a route.
    const auto dictionary = RouteDictionary::fromHandshakeSys(sys);
    EXPECT_EQ(dictionary.codeFor("connector.entryHandler.enter"), std::optional<uint16_t>(1));
    EXPECT_EQ(dictionary.codeFor("onPoint"), std::optional<uint16_t>(3)) << "filled from the other direction";
    EXPECT_FALSE(dictionary.codeFor("bad.code"));
    EXPECT_FALSE(dictionary.codeFor("neg"));
    EXPECT_FALSE(dictionary.codeFor("str"));
    EXPECT_EQ(dictionary.routeFor(4), nullptr);
    EXPECT_TRUE(RouteDictionary::fromHandshakeSys(nlohmann::json::array()).empty());
}

} // namespace
} // namespace pomelo
