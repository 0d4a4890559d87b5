/*
 * Runs myStringReplace over a table of cases, each edited in place in a fresh std::string and
 * compared with the expected text. A mismatch prints the case's three inputs and the loop goes on,
 * so one bad row does not hide the later ones.
 */
#include "parsers/StringReplace.h"

#include <gtest/gtest.h>

namespace {

struct ReplaceCase {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
};

TEST(StringReplaceTest, ReplacesLeftToRightAndTerminates)
{
    const ReplaceCase cases[] = {
        {"a/b/c.jpg", "/", "-", "a-b-c.jpg"},
        {"/avatar.jpg", "/", "-", "-avatar.jpg"},
        {"aaa", "a", "aa", "aaaaaa"}, // the inserted text is never searched again
        {"abcabc", "abc", "", ""},
        {"plain", "/", "-", "plain"},
        {"keep", "", "x", "keep"}, // nothing to find: no endless loop
    };
    for (const ReplaceCase& c : cases) {
        std::string text = c.text;
        myStringReplace(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.from << " -> " << c.to;
    }
}

} // namespace
