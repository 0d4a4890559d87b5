/*
 * Checks how AppsXMLParser turns gift list text into AppDetail records, and how it refuses text
 * that is not well-formed. Most tests go through parse, which copies the records out of the
 * parser; the rest call parseWithString for its null result or parseAppId for the number rule
 * alone.
 */
#include "platform/AppsXMLParser.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

class AppsXMLParserTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::setStderrEnabled(false); }
    void TearDown() override
    {
        // The tests do not release the parsers they receive, so the pool is emptied here, while
        // logging is still quiet.
        engine::AutoreleasePool::current().drain();
        engine::Log::setStderrEnabled(true);
    }

    static std::vector<AppDetail> parse(const char* text)
    {
        AppsXMLParser* parser = AppsXMLParser::parseWithString(text);
        EXPECT_NE(parser, nullptr);
        // Returned by value, so the records stay usable after the parser is gone. After a null
        // parser the failure is already recorded, and the empty list spares the caller a null
        // access.
        return parser ? parser->getInfo() : std::vector<AppDetail>();
    }
};

TEST_F(AppsXMLParserTest, ReadsEachGiftInFileOrder)
{
    const auto apps = parse("<gifts><gift><title>Drums &amp; Bass</title><icon_imagePath>icons/d.png"
                            "</icon_imagePath><appid>123</appid><packagename>com.example.drums</packagename>"
                            "</gift><gift><packagename>com.example.only</packagename></gift></gifts>");
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0], (AppDetail{"Drums & Bass", "icons/d.png", "com.example.drums", 123}));
    EXPECT_EQ(apps[1], (AppDetail{"", "", "com.example.only", 0})); // missing children keep their defaults
}

TEST_F(AppsXMLParserTest, PrettyPrintedListsReadTheSame)
{
    const auto apps = parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <gift>\n"
                            "    <title>Violin Tiles</title>\n    <appid> 77 </appid>\n  </gift>\n"
                            "  <ignored><title>not an app</title></ignored>\n</root>\n");
    // The title inside the ignored element comes after the gift has closed, and it neither adds a
    // record nor overwrites Violin Tiles.
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].title, "Violin Tiles");
    EXPECT_EQ(apps[0].appId, 77);
}

TEST_F(AppsXMLParserTest, NamesAreComparedExactly)
{
    const auto apps =
        parse("<r><Gift><title>a</title></Gift><gift><Title>b</Title><APPID>5</APPID></gift></r>");
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].title, "a"); // "Gift" is no gift, but its child still fills the record
    // APPID differs from appid in case, so the 5 is not read and the id keeps its default.
    EXPECT_EQ(apps[0].appId, 0);
}

TEST_F(AppsXMLParserTest, MalformedOrMissingTextGivesNoParser)
{
    EXPECT_EQ(AppsXMLParser::parseWithString(nullptr), nullptr);
    EXPECT_EQ(AppsXMLParser::parseWithString("<gift><title>x</gift>"), nullptr);
    EXPECT_EQ(AppsXMLParser::parseWithString("not xml at all"), nullptr);
    EXPECT_EQ(AppsXMLParser::parseWithString(""), nullptr);
}

TEST_F(AppsXMLParserTest, AppIdsAreDecimalNumbersOrZero)
{
    // The whole text has to be a number, with spaces allowed around it: "12abc" gives 0, not 12.
    // 99999999999 does not fit a 32-bit int and gives 0 too, not the largest int.
    const std::pair<const char*, int> cases[] = {
        {"42", 42}, {" 42\n", 42}, {"-7", -7}, {"0", 0},           {"12abc", 0},
        {"abc", 0}, {"", 0},       {"4.5", 0}, {"99999999999", 0}, {"0x10", 0},
    };
    for (const auto& [text, id] : cases) {
        EXPECT_EQ(AppsXMLParser::parseAppId(text), id) << '"' << text << '"';
    }
}

} // namespace
