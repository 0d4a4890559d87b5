/*
 * Checks the reading of piano scores from the smallest unit up: score strings become cells, beat
 * letters become lengths, and a whole JSON file becomes three parts with a tempo. The separate
 * StrSplit tests pin down how strings are cut, including where empty pieces survive. Damaged input
 * is expected to give fewer or default cells and never an error.
 */
#include "parsers/MyMusicParse.h"
#include "parsers/StrSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Expected {
    std::string name;
    float beats;
    bool isRest;
    bool isAlone;
};

// A failed size check returns from this helper before expected is indexed out of range. It does
// not end the calling test, which goes on with its next score.
void expectCells(const std::vector<PianoScoreCell>& cells, const std::vector<Expected>& expected,
                 const std::string& what)
{
    ASSERT_EQ(cells.size(), expected.size()) << what;
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].name, expected[i].name) << what << " cell " << i;
        EXPECT_FLOAT_EQ(cells[i].beats, expected[i].beats) << what << " cell " << i;
        EXPECT_EQ(cells[i].isRest, expected[i].isRest) << what << " cell " << i;
        EXPECT_EQ(cells[i].isAlone, expected[i].isAlone) << what << " cell " << i;
    }
}

// A note needs brackets to give its name and beats: "c1" alone becomes a nameless rest of 0 beats,
// while a missing closing bracket is forgiven. In a group in parentheses only the first cell
// carries the beats, and the others get 0.
TEST(MyMusicParseTest, GrammarPiecesGiveTheirCells)
{
    // Pieces are cut at ',' and ';' before the marks are read, so in "<c1[K],e1[K],g1[K]>" only
    // the last piece holds a '>' without a '<', and only g1 is alone. "<c1[K]>" has both marks in
    // one piece and is not. Runs of separators count as one, but a leading one leaves an empty
    // piece and so a blank cell.
    const std::vector<std::pair<std::string, std::vector<Expected>>> cases = {
        {"c1[L]", {{"c1", 0.5f, false, false}}},
        {"c1[k]", {{"c1", 0.0f, false, false}}},
        {"QU", {{"", 8.5f, true, false}}},
        {"c1", {{"", 0.0f, true, false}}},
        {"#f2[KL]", {{"#f2", 1.5f, false, false}}},
        {"c1[K", {{"c1", 1.0f, false, false}}},
        {"(c1~e1@g1)[K]", {{"c1", 1, false, false}, {"e1", 0, false, false}, {"g1", 0, false, false}}},
        {"(Z.c1)[K]", {{"empty", 1, false, false}, {"c1", 0, false, false}}},
        {"<c1[K],e1[K],g1[K]>", {{"c1", 1, false, false}, {"e1", 1, false, false}, {"g1", 1, false, true}}},
        {"<c1[K]>", {{"c1", 1, false, false}}},
        {"(c1^e1%g1)[S]>", {{"c1", 2, false, true}, {"e1", 0, false, true}, {"g1", 0, false, true}}},
        {"c1[K],,e1[K];;;g1[K]", {{"c1", 1, false, false}, {"e1", 1, false, false}, {"g1", 1, false, false}}},
        {",c1[K]", {{"", 0, false, false}, {"c1", 1, false, false}}},
        {"", {{"", 0, false, false}}},
    };
    for (const auto& [score, expected] : cases) {
        expectCells(MyMusicParse::parseScores(score), expected, score);
    }
}

TEST(MyMusicParseTest, ADamagedPieceOfManyGroupMarksParsesWithoutRecursion)
{
    // With 200000 marks, one nested call per mark would be likely to exhaust the stack. The counts
    // of '<' and '>' differ, so the marks need not pair up.
    const std::string piece = std::string(200000, '<') + "c1[K]" + std::string(3, '>');
    const auto cells = MyMusicParse::parsePerCells(piece);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].name, "c1");
    EXPECT_FALSE(cells[0].isAlone) << "'<' and '>' together: the text between, unchanged";
}

TEST(MyMusicParseTest, BeatLettersAddUpAndOthersCountNothing)
{
    // The letters H to P stand for 8, 4, 2, 1 and so on, halving down to 0.03125, which adds up to
    // 15.96875. Q to Y repeat the same values. Lower-case letters, spaces and digits add nothing.
    EXPECT_FLOAT_EQ(MyMusicParse::getDelayBeats("HIJKLMNOP"), 15.96875f);
    EXPECT_FLOAT_EQ(MyMusicParse::getDelayBeats("QRSTUVWXY"), 15.96875f);
    EXPECT_FLOAT_EQ(MyMusicParse::getDelayBeats("kl z9"), 0.0f);
}

TEST(MyMusicParseTest, FileLevelRulesKeepThreePartsAndSkipWhatDoesNotFit)
{
    MyMusicParse parse;
    // The id picks the slot, not the position in the file: id 1 goes to organizations[0]. Id 4 and
    // the entry without an id have no slot. The first score string fills meanCells, the second
    // assistCells, and a third is ignored.
    parse.parseText(R"({"baseBpm": 90, "musics": [
        {"id": 2, "baseBeats": 1, "scores": ["c1[K]", "C-1[K]"]},
        {"id": 2, "scores": ["e1[K],g1[K]"]},
        {"id": 4, "scores": ["a1[K]"]},
        {"scores": ["b1[K]"]},
        {"id": 1, "baseBeats": 0.5, "scores": ["d1[L]", "D-1[K]", "ignored"]},
        "not an object"
    ]})");
    const PianoScoreIndividuality score = parse.getPianoScoreIndividuality();
    EXPECT_EQ(score.baseBpm, 90);
    EXPECT_FLOAT_EQ(score.organizations[0].baseBeats, 0.5f);
    EXPECT_EQ(score.organizations[0].assistCells.size(), 1u);
    EXPECT_EQ(score.organizations[1].meanCells.size(), 2u) << "the later id 2 wins";
    // The later entry replaces the earlier one completely: the base beats of 1 and the assist
    // cells are not carried over.
    EXPECT_FLOAT_EQ(score.organizations[1].baseBeats, 0.0f);
    EXPECT_TRUE(score.organizations[1].assistCells.empty());
    EXPECT_TRUE(score.organizations[2].meanCells.empty());
}

TEST(MyMusicParseTest, MalformedFilesLeaveANewScore)
{
    // A valid baseBpm is not taken over when musics is missing, so the fourth text leaves 0 and
    // not 90.
    const std::vector<std::string> texts = {"", "not json", "[1,2]", R"({"baseBpm": 90})",
                                            R"({"baseBpm": "fast", "musics": []})"};
    for (const std::string& text : texts) {
        MyMusicParse parse;
        parse.parseText(text);
        const PianoScoreIndividuality score = parse.getPianoScoreIndividuality();
        EXPECT_EQ(score.baseBpm, 0) << text;
        EXPECT_TRUE(score.organizations[0].meanCells.empty()) << text;
    }
    // When musics is present but not an array, the tempo is kept, unlike in the texts above.
    MyMusicParse notArray;
    notArray.parseText(R"({"baseBpm": 120, "musics": {"id": 1}})");
    EXPECT_EQ(notArray.getPianoScoreIndividuality().baseBpm, 120);

    MyMusicParse missing("no-such-score-file.txt");
    EXPECT_EQ(missing.getPianoScoreIndividuality().baseBpm, 0);
}

TEST(MyMusicParseTest, FileNameOfACell)
{
    PianoScoreCell note;
    note.name = "#c1";
    EXPECT_EQ(note.getFileName(), "#c1.mp3");
    // A rest has no sound file, even while its name is still set.
    note.isRest = true;
    EXPECT_EQ(note.getFileName(), "");
}

TEST(StrSplitTest, OneAndSeveralSeparators)
{
    using V = std::vector<std::string>;
    // The two forms differ when no separator occurs: a single separator gives an empty list, while
    // a list of separators gives the whole text as one piece, even for "". In both, neighbouring
    // separators count as one and a trailing one adds nothing.
    EXPECT_EQ(StrSplit("abc", ","), V{});
    EXPECT_EQ(StrSplit("a,,b,", ","), (V{"a", "b"}));
    EXPECT_EQ(StrSplit(",a", ","), (V{"", "a"}));
    EXPECT_EQ(StrSplit("abc", V{",", ";"}), V{"abc"});
    EXPECT_EQ(StrSplit("a;b,c", V{",", ";"}), (V{"a", "b", "c"}));
    EXPECT_EQ(StrSplit("", V{",", ";"}), V{""});
    EXPECT_EQ(StrSplit("a,;,b", V{",", ";"}), (V{"a", "b"}));
}

} // namespace
