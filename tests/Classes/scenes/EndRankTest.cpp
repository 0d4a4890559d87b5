/*
 * Checks the rank panel of the result screen by feeding it lists of entries and reading back what
 * its four rows show. Each test starts on a freshly opened normal result, passes a list to
 * refreshRank or onRankReceived, and compares the rows as plain strings. Labels and medals are
 * read from the scene's nodes, so the checks cover what is visible and not what the screen stores.
 * The challenge test opens a second result and points the shared pointer at it before reading any
 * row.
 */
#include "ResultSceneFixture.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

namespace {

using gametest::normalResult;
using gametest::ResultSceneFixture;

// Normal results show the point value as the score and challenge results show the speed, so a list
// for a challenge sets both.
PlayerInfo entry(const std::string& name, int rank, int point, float speed = 0.0f)
{
    PlayerInfo player;
    player.name = name;
    player.rank = rank;
    player.point = point;
    player.speed = speed;
    player.avatar = "2";
    return player;
}

// What one rank row shows: "" for a hidden label, "medal N" for a medal.
struct Row {
    std::string name, place, score;
};

// row() reads through the end pointer, so a test that opens another result must assign it here
// first, or it would read the old screen.
struct EndRankTest : ResultSceneFixture {
    End* end = nullptr;
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the pointer
    // without checking it again.
    void SetUp() override
    {
        ResultSceneFixture::SetUp();
        end = openNormal(12, normalResult(100, 1));
        ASSERT_NE(end, nullptr);
    }
    // Frames count from 1, as in the node names. A label that is missing and one that is hidden
    // both read as "".
    Row row(int frame)
    {
        const std::string base = "rankbg/playerFrame" + std::to_string(frame) + "/";
        const auto shown = [&](const std::string& name) -> std::string {
            auto* label = node<engine::Text>(end, base + name);
            return label && label->isVisible() ? label->getString() : "";
        };
        Row r{shown("nameText"), shown("num"), shown("score")};
        // The medal's rank is found by comparing its picture with the cached frames for 1 to 3. A
        // visible medal replaces the number read above; with any other picture the number's text
        // stays.
        auto* medal = node<engine::Sprite>(end, base + "Sprite_num");
        if (medal && medal->isVisible()) {
            for (int rank = 1; rank <= 3; ++rank) {
                const std::string frameName = "ending_ui_icon_" + std::to_string(rank) + ".png";
                if (medal->getSpriteFrame() ==
                    engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName)) {
                    r.place = "medal " + std::to_string(rank);
                }
            }
        }
        return r;
    }
    std::vector<Row> rows()
    {
        std::vector<Row> all;
        for (int frame = 1; frame <= 4; ++frame) {
            all.push_back(row(frame));
        }
        return all;
    }
};

// Declared beside Row so that gtest's comparison of whole vectors finds it through the argument
// type.
bool operator==(const Row& a, const Row& b)
{
    return a.name == b.name && a.place == b.place && a.score == b.score;
}
// Lets gtest print a failed row in readable form, such as {me, medal 1, 90}.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.name << ", " << r.place << ", " << r.score << "}";
}

// Tapped in turn, each tab's label reads on its face: white on the
// selected picture, dark on the resting one.
TEST_F(EndRankTest, EachTabLabelTakesTheColourOfItsFaceAfterEveryTap)
{
    const engine::Color4B onSelected(255, 255, 255, 255), onResting(93, 92, 101, 255);
    // The first tab is tapped again at the end, so the switch is checked in both directions, and
    // both tabs are checked after each tap.
    for (const char* tapped : {"Button_friend", "Button_global", "Button_friend"}) {
        tap(end, std::string("rankbg/") + tapped);
        driver.stepSeconds(0.2f);
        for (const char* tab : {"Button_friend", "Button_global"}) {
            const bool selected = std::string(tab) == tapped;
            auto* face = node<engine::ImageView>(end, std::string("rankbg/") + tab + "/icon");
            auto* label = node<engine::Text>(end, std::string("rankbg/") + tab + "/icon/Text_name");
            ASSERT_TRUE(face && label) << tab;
            EXPECT_EQ(face->getTextureName(), selected ? "ending_ui_button_1.png" : "ending_ui_button_2.png")
                << tapped << " tapped, " << tab;
            EXPECT_EQ(label->getTextColor(), selected ? onSelected : onResting)
                << tapped << " tapped, " << tab;
        }
    }
}

TEST_F(EndRankTest, ListsOfOneTwoAndFourEntriesFillTheRowsWithTheOwnEntryLast)
{
    const Row empty{"", "", ""};
    struct Case {
        std::vector<PlayerInfo> list;
        std::vector<Row> rows;
        const char* what;
    };
    // The last entry goes to row 4 and those before it fill rows 1 to 3. One entry therefore shows
    // in rows 1 and 4. A list of two is first cut to one, so "ann" fills both rows and "me" does
    // not appear. Ranks 1 to 3 get a medal; any other rank, 0 included, shows as a number.
    const Case cases[] = {
        {{entry("me", 1, 90)}, {{"me", "medal 1", "90"}, empty, empty, {"me", "medal 1", "90"}}, "one entry"},
        {{entry("ann", 1, 95), entry("me", 7, 90)},
         {{"ann", "medal 1", "95"}, empty, empty, {"ann", "medal 1", "95"}},
         "two entries are cut to the first"},
        {{entry("ann", 1, 95), entry("bo", 2, 94), entry("cy", 3, 93), entry("me", 12, 90)},
         {{"ann", "medal 1", "95"}, {"bo", "medal 2", "94"}, {"cy", "medal 3", "93"}, {"me", "12", "90"}},
         "four entries"},
        {{entry("ann", 4, 95), entry("bo", 0, 94), entry("cy", 3, 93), entry("me", 0, 0)},
         {{"ann", "4", "95"}, {"bo", "0", "94"}, {"cy", "medal 3", "93"}, {"me", "0", "0"}},
         "ranks past 3 and 0 show the number"},
    };
    for (const Case& c : cases) {
        // All cases run on one screen, so each list must also undo the one before: rows 1 and 2 go
        // from medals in the third case to plain numbers in the fourth.
        end->refreshRank(c.list);
        EXPECT_EQ(rows(), c.rows) << c.what;
    }
}

TEST_F(EndRankTest, AnEmptyListDrawsNothingAndTheRowsStayAsTheyWere)
{
    // All four rows are filled first, so that a row cleared by the empty list would be noticed.
    end->refreshRank({entry("ann", 1, 95), entry("bo", 2, 94), entry("cy", 3, 93), entry("me", 12, 90)});
    const std::vector<Row> before = rows();
    end->refreshRank({});
    EXPECT_EQ(rows(), before);
    // An empty list with the flag true and a filled list with the flag false are both dropped:
    // neither is cached and neither changes the rows.
    end->onRankReceived(RankAreaType::GLOBAL, true, {});
    EXPECT_FALSE(end->isRankCached(RankAreaType::GLOBAL));
    end->onRankReceived(RankAreaType::GLOBAL, false, {entry("x", 1, 1)});
    EXPECT_FALSE(end->isRankCached(RankAreaType::GLOBAL));
    EXPECT_EQ(rows(), before);
}

TEST_F(EndRankTest, EmptyRowsAndEveryEntryShowAnAvatar108Wide)
{
    // A single entry leaves rows 2 and 3 without a player, and they still need an avatar of the
    // same shown width, which is the picture's width times its scale.
    end->refreshRank({entry("me", 5, 90)});
    for (int frame = 1; frame <= 4; ++frame) {
        auto* avatar =
            node<engine::Sprite>(end, "rankbg/playerFrame" + std::to_string(frame) + "/slot/avatar");
        ASSERT_NE(avatar, nullptr);
        EXPECT_NEAR(avatar->getContentSize().width * avatar->getScaleX(), 108.0f, 0.01f) << frame;
    }
}

TEST_F(EndRankTest, AChallengeRankShowsSpeedsInTilesPerSecond)
{
    End* challenge = openChallenge(5000);
    ASSERT_NE(challenge, nullptr);
    end = challenge;
    // Speeds are held in thousandths: 6543 shows as 6.543, and 10 as 0.010 with its zeros kept.
    // Every point value is 0, so a row that used points by mistake would fail.
    end->refreshRank({entry("ann", 1, 0, 6543.0f), entry("bo", 2, 0, 6000.0f), entry("cy", 3, 0, 10.0f),
                      entry("me", 9, 0, 5000.0f)});
    EXPECT_EQ(row(1).score, "6.543");
    EXPECT_EQ(row(3).score, "0.010");
    EXPECT_EQ(row(4).score, "5.000");
}

} // namespace
