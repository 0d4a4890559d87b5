/*
 * Checks how text is decoded from UTF-8, split into lines for a given width, classed by script and
 * prepared for right-to-left shaping. Line breaking takes the measuring function as a parameter,
 * so a simple counter replaces a real font and widths become whole numbers. No font or renderer is
 * needed.
 */
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// One unit of width per code point, so the expected breaks are easy to see.
float countCodePoints(const std::string& run)
{
    // Counts decoded characters, not bytes: a Cyrillic letter takes two bytes but is one unit
    // wide.
    return static_cast<float>(text::decodeUtf8(run).size());
}

std::vector<std::string> linesOf(const std::string& utf8, float wrap)
{
    std::vector<std::string> out;
    for (const text::Line& line : text::breakLines(utf8, wrap, countCodePoints)) {
        out.push_back(line.text);
    }
    return out;
}

TEST(TextLayoutTest, BreaksPerScriptAtTheRightPlaces)
{
    struct Case {
        const char* name;
        std::string text;
        float wrap;
        std::vector<std::string> lines;
    };
    // A width of 0 turns wrapping off, though explicit newlines still break. At 10, "the quick"
    // takes 9 and adding "brown" would make 15, so the line ends there. In the comma case two
    // characters would fit on the first line, but the comma would then start the next one, so the
    // break moves one character earlier. The opening bracket likewise moves down to join its
    // character, although it would have fitted at width 3.
    const std::vector<Case> cases = {
        {"latin at spaces", "the quick brown fox", 10, {"the quick", "brown fox"}},
        {"no wrap keeps one line", "the quick brown fox", 0, {"the quick brown fox"}},
        {"explicit newlines and blank lines", "a\n\nb", 0, {"a", "", "b"}},
        {"newline inside wrapping", "ab cd\nef", 10, {"ab cd", "ef"}},
        {"cyrillic at spaces",
         "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80",
         7,
         {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBC\xD0\xB8\xD1\x80"}},
        {"arabic at spaces",
         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83",
         6,
         {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "\xD8\xA8\xD9\x83"}},
        {"cjk between characters",
         "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD",
         4,
         {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C", "\xE4\xBD\xA0\xE5\xA5\xBD"}},
        // "你好，世界": the full-width comma never starts a line.
        {"cjk closing punctuation stays behind",
         "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C",
         2,
         {"\xE4\xBD\xA0", "\xE5\xA5\xBD\xEF\xBC\x8C", "\xE4\xB8\x96\xE7\x95\x8C"}},
        // "「好」" keeps its brackets on the character.
        {"cjk opening bracket goes with the next",
         "\xE4\xBD\xA0\xE3\x80\x8C\xE5\xA5\xBD\xE3\x80\x8D",
         3,
         {"\xE4\xBD\xA0", "\xE3\x80\x8C\xE5\xA5\xBD\xE3\x80\x8D"}},
        {"latin mixed into cjk", "ok\xE4\xBD\xA0\xE5\xA5\xBD", 3, {"ok\xE4\xBD\xA0", "\xE5\xA5\xBD"}},
        {"a word wider than the line breaks inside", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"long word after a short one", "ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
        {"empty text has no lines", "", 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.text, c.wrap), c.lines) << c.name;
    }
}

TEST(TextLayoutTest, LineWidthsAreMeasuredWithoutTrailingSpacesAndStayWithinTheWrap)
{
    // The three spaces would bring the first line to 8, past the limit of 6. They are dropped at
    // the break, leaving a width of 5.
    const std::vector<text::Line> lines = text::breakLines("aa bb   cc dd", 6, countCodePoints);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "aa bb");
    EXPECT_FLOAT_EQ(lines[0].width, 5.0f);
    for (const text::Line& line : lines) {
        EXPECT_LE(line.width, 6.0f);
    }
}

TEST(TextLayoutTest, BrokenUtf8AndScriptsAreHandled)
{
    // The literals are split because a hex escape takes in every hex digit that follows, so
    // "\xFFb" would not be two characters. 0xC3 announces a second byte that never comes and 0xFF
    // is never valid in UTF-8. Each gives one U+FFFD, and decoding picks up again at the b.
    const std::vector<char32_t> decoded = text::decodeUtf8(std::string("a\xC3", 2) + "\xFF" + "b");
    EXPECT_EQ(decoded, (std::vector<char32_t>{'a', 0xFFFD, 0xFFFD, 'b'}));
    // A cut-off sequence is two replacement characters, each on its own line here.
    EXPECT_EQ(text::breakLines("\xE4\xBD", 1, countCodePoints).size(), 2u);

    EXPECT_STREQ(text::scriptTag("Hello"), "Latn");
    // Digits and spaces do not decide the script; the tag comes from the letters after them.
    EXPECT_STREQ(text::scriptTag("123 \xD0\x9F\xD1\x80"), "Cyrl");
    EXPECT_STREQ(text::scriptTag("\xD9\x85\xD8\xB1"), "Arab");
    EXPECT_STREQ(text::scriptTag("\xE4\xBD\xA0"), "Hani");
    // One Arabic letter is enough, even after Latin text.
    EXPECT_TRUE(text::containsArabic("x \xD9\x85"));
    EXPECT_FALSE(text::containsArabic("\xD0\x9F"));
}

} // namespace

// Right-to-left shaping mirrors the whole line; Latin and digit runs are
// pre-reversed so that numbers and names still read left to right.
TEST(TextLayoutTest, LeftToRightRunsAreReversedForMirroredShaping)
{
    const std::string spend = "\xD8\xA5\xD9\x86\xD9\x81\xD8\xA7\xD9\x82"; // an Arabic word
    // A run is reversed as a whole, inner dot or space included: "8.734" becomes "437.8", and
    // "Google Play" swaps its words as well as its letters. The Arabic words and the spaces beside
    // them stay as they were. In "(12)" only the digits trade places.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {spend + " 400 " + spend, spend + " 004 " + spend},
        {spend + " 8.734 " + spend, spend + " 437.8 " + spend},
        {spend + " Google Play", spend + " yalP elgooG"},
        {"(12)", "(21)"},
        {spend, spend},
        {"", ""},
    };
    for (const auto& c : cases) {
        // This test stands outside the unnamed namespace, yet text:: still resolves, because the
        // using directive in there is visible through it.
        EXPECT_EQ(text::reverseLeftToRightRuns(c.in), c.out) << c.in;
    }
}
