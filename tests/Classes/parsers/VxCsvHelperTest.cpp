/*
 * Checks how VxCsvHelper cuts semicolon-separated text into a table. Most checks go through
 * rowsOf, which parses a text and copies out every cell; the bounds test asks a helper directly
 * for cells outside the table.
 */
#include "parsers/VxCsvHelper.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> rowsOf(const std::string& text)
{
    VxCsvHelper csv;
    csv.parseText(text);
    std::vector<std::vector<std::string>> rows;
    for (unsigned r = 0; r < csv.getRowLength(); ++r) {
        std::vector<std::string> fields;
        // The column count belongs to the whole table, so a short row is filled up with empty
        // fields.
        for (unsigned c = 0; c < csv.getColLength(); ++c) {
            fields.push_back(csv.getData(r, c));
        }
        rows.push_back(fields);
    }
    return rows;
}

TEST(VxCsvHelperTest, LineEndsOfEveryKindReadTheSame)
{
    using Rows = std::vector<std::vector<std::string>>;
    // The semicolon ending "1;2;" opens a third, empty field, and that widens the header row to
    // three as well.
    const Rows expected = {{"h", "x", ""}, {"1", "2", ""}};
    EXPECT_EQ(rowsOf("h;x\n1;2;\n"), expected);
    EXPECT_EQ(rowsOf("h;x\r1;2;\r"), expected);
    EXPECT_EQ(rowsOf("h;x\r\n1;2;\r\n"), expected) << "CR LF files read as LF ones";
    EXPECT_EQ(rowsOf("\n\na\n\nb"), (Rows{{"a"}, {"b"}}));
    EXPECT_EQ(rowsOf("a;b\r\n"), (Rows{{"a", "b"}}));
}

TEST(VxCsvHelperTest, BoundsAndEmptyFieldsReadEmpty)
{
    VxCsvHelper csv;
    csv.parseText("h;x\n1;2;");
    EXPECT_EQ(csv.getColLength(), 3u);
    EXPECT_STREQ(csv.getData(1, 2), "");
    EXPECT_STREQ(csv.getData(0, 2), "");
    EXPECT_STREQ(csv.getData(2, 0), "");
    EXPECT_STREQ(csv.getData(1, 1), "2");

    VxCsvHelper missing;
    // A missing file still gives true, so the row count is what shows that nothing was read.
    EXPECT_TRUE(missing.parse("no-such-table.csv"));
    EXPECT_EQ(missing.getRowLength(), 0u);
    EXPECT_STREQ(missing.getData(0, 0), "");
}

TEST(VxCsvHelperTest, QuotesHoldSeparatorsAndUnclosedOnesEndTheRow)
{
    using Row = std::vector<std::string>;
    EXPECT_EQ(rowsOf("a;\"x;y\";b")[0], (Row{"a", "x;y", "b"}));
    EXPECT_EQ(rowsOf("a\"\"b")[0], (Row{"a\"\"b"}));
    engine::LogCapture logs;
    EXPECT_EQ(rowsOf("a;\"xy")[0], (Row{"a", "xy"}));
    // The start index is where the opening quote stands: a is 0, the semicolon 1, the quote 2.
    EXPECT_TRUE(
        logs.contains("resoleve the line error: no pair quote, line:a;\"xy, field:xy, start index:2"));
    EXPECT_EQ(rowsOf("a;\"")[0], (Row{"a", ""}));
}

} // namespace
