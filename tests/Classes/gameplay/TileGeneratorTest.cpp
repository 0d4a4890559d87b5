// The tile generator: columns, pairs, rests, long tiles, coins beside
// tiles, and where it stops.
#include "BoardFixture.h"

#include "engine/base/Random.h"
#include "engine/ui/LoadingBar.h"

#include <cmath>
#include <map>
#include <set>

namespace {

using gametest::BoardTest;
using gametest::scoreOf;
using gametest::TestBoard;

// Tiles of the board grouped by row (their y), lowest first.
std::map<float, std::vector<const NoteTile*>> rowsOf(const BaseGame& board)
{
    // The y values are compared exactly, so the two tiles of a pair share an entry only if their
    // positions are the same float. The map's ascending order is what puts the lowest row first.
    std::map<float, std::vector<const NoteTile*>> rows;
    for (const auto& tile : board.getNoteTiles()) {
        rows[tile->getPositionY()].push_back(tile.get());
    }
    return rows;
}

struct TileGeneratorTest : BoardTest {};

TEST_F(TileGeneratorTest, OverManySeedsNoRowTouchesTheColumnsOfTheRowBelowAndPairsStandTwoApart)
{
    // Pairs, long tiles, rests and chords in every part.
    const auto score =
        scoreOf("1 a1 1 2 1 a1 r1 1 a2 1 1 + 1 a1 a1 1", "2.5 1 a1 1 r1.5 1 1 a1", "1 1 a1 1 1 3 1 a1");
    // Counts the pairs seen, so that the distance check cannot pass merely because no pair was
    // ever made.
    int pairRows = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        // The seed must be set before the board opens, because opening it already creates the
        // first tiles.
        engine::Random::instance().seed(seed);
        TestBoard* board = openBoard(score);
        ASSERT_NE(board, nullptr) << driver.logs().text();
        generateUntil(*board, 3);
        const auto rows = rowsOf(*board);
        ASSERT_GT(rows.size(), 15u);
        // Empty for the lowest row, which therefore has nothing to avoid.
        std::set<int> below;
        for (const auto& [y, tiles] : rows) {
            ASSERT_LE(tiles.size(), 2u) << "seed " << seed << " y " << y;
            std::set<int> columns;
            for (const NoteTile* tile : tiles) {
                // Both columns of a pair are checked against both columns of the row below; a
                // single shared column would fail.
                EXPECT_EQ(below.count(tile->getRowCol().col), 0u) << "seed " << seed << " y " << y;
                columns.insert(tile->getRowCol().col);
            }
            if (tiles.size() == 2) {
                ++pairRows;
                EXPECT_EQ(std::abs(tiles[0]->getRowCol().col - tiles[1]->getRowCol().col), 2)
                    << "seed " << seed;
            }
            // This is the last row that holds tiles, whatever the distance, so the rule also
            // applies across a rest and above a long tile.
            below = columns;
        }
    }
    EXPECT_GT(pairRows, 100);
}

TEST_F(TileGeneratorTest, RowsFollowTheBeatsRestsLeaveGapsAndLongTilesSpanWholeRows)
{
    TestBoard* board = openBoard(scoreOf("1 r1.5 1 2.5 0.5 a1", "", ""));
    ASSERT_NE(board, nullptr);
    EXPECT_FLOAT_EQ(board->getGameNode()->convertToWorldSpace(board->getNoteTiles()[0]->getPosition()).y,
                    320.0f);
    generateUntil(*board, 1);
    const auto& tiles = board->getNoteTiles();
    ASSERT_EQ(tiles.size(), 6u); // START, five notes (the last pairs with the one before)
    // Positions are measured from the START tile, which makes the expected values independent of
    // where the board node stands.
    const float start = tiles[0]->getPositionY();
    struct Expected {
        float y;
        float height;
        NoteTile::Type type;
    };
    // One beat is 320 px. The rest adds its exact 1.5 * 320 = 480 px and is not rounded to rows,
    // whereas the 2.5-beat tile takes three full rows, so the next tile comes at 1440 + 960 =
    // 2400.
    const Expected expected[] = {
        {start + 320.0f, 320.0f, NoteTile::SHORT},          // 1 beat
        {start + 640.0f + 480.0f, 320.0f, NoteTile::SHORT}, // after a 1.5-beat rest
        {start + 1440.0f, 960.0f, NoteTile::LONG},          // 2.5 beats: three rows
        {start + 2400.0f, 320.0f, NoteTile::SHORT},         // half a beat still fills a row
        {start + 2400.0f, 320.0f, NoteTile::SHORT},         // its pair partner
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Index 0 is the START tile, so the expected notes begin one further on.
        EXPECT_FLOAT_EQ(tiles[i + 1]->getPositionY(), expected[i].y);
        EXPECT_FLOAT_EQ(tiles[i + 1]->getContentSize().height, expected[i].height);
        EXPECT_EQ(tiles[i + 1]->getType(), expected[i].type);
    }
    EXPECT_TRUE(tiles.back()->getIsLastKey());
    // This tile shares the top row with the last one, yet only one tile of the pair carries the
    // end mark.
    EXPECT_FALSE(tiles[4]->getIsLastKey());
}

TEST_F(TileGeneratorTest, NormalPlayStopsAfterTheThirdPartWhileTheChallengeAndTheBattleGoOn)
{
    const auto score = scoreOf("1 1 1", "1 1", "1 1 1 1");
    struct Case {
        GameModel model;
        int groupsAfter;
    };
    // The score has three parts, so nine groups mean that the challenge and the battle have run
    // through it three times.
    for (const Case& c :
         {Case{GameModel::NORMAL, 3}, Case{GameModel::CHALLENGE, 9}, Case{GameModel::BATTLE, 9}}) {
        SCOPED_TRACE(static_cast<int>(c.model));
        TestBoard* board = openBoard(score, c.model);
        ASSERT_NE(board, nullptr);
        board->setState(GameState::PLAYING);
        // Nine is out of reach for normal play, which must stay at three however long generation
        // is tried.
        generateUntil(*board, 9, 400);
        EXPECT_EQ(board->getGroupIndex(), c.groupsAfter);
        if (c.model == GameModel::NORMAL) {
            const size_t tiles = board->getNoteTiles().size();
            // Moving the board by 5000 px uses up the whole look-ahead, which would call for new
            // tiles if any part were left.
            board->moveBoard(-5000.0f);
            EXPECT_FALSE(board->createNextTile());
            EXPECT_EQ(board->getNoteTiles().size(), tiles);
        }
    }
}

TEST_F(TileGeneratorTest, TheLookAheadKeepsThreeTilesAndFillsOneAndAHalfScreens)
{
    // Twelve notes in the first part are more than the look-ahead needs, so the tile count is set
    // by the distance and not by the end of the part.
    TestBoard* board = openBoard(scoreOf("1 1 1 1 1 1 1 1 1 1 1 1", "1", "1"));
    ASSERT_NE(board, nullptr);
    // START at 320 and rows up to 1920 (1.5 screens): tiles at 320..1920.
    EXPECT_EQ(board->getNoteTiles().size(), 6u);
    // With the last tile at 1920, the next row would start at 2240, beyond the 1.5 screens, and so
    // it is not created yet.
    EXPECT_GT(board->getGameNode()->convertToWorldSpace(engine::Vec2(0, board->getNextTileY())).y, 1920.0f);
}

TEST_F(TileGeneratorTest, InEndlessRushCoinsBesideTilesAvoidTheTileAndTheRowBelow)
{
    int coins = 0;
    // Counts the one arrangement with a fixed answer, so that the test fails if no seed produced
    // it.
    int tileOneAfterThree = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        engine::Random::instance().seed(seed);
        TestBoard* board = openBoard(scoreOf("1 1 1 2 1 1 1 1 1 1", "1 1 1 1 1 1 1 1", "1 1 1 1 1 1 3 1"));
        ASSERT_NE(board, nullptr);
        // The three parts are generated in the normal state first; the rush is switched on only
        // for the groups after them.
        generateUntil(*board, 3);
        board->setState(GameState::ENDLESS_RUSH);
        generateUntil(*board, 60);
        // One tile per height is enough here because the score has no pairs. A tile's column below
        // is taken from the tile before it in the list, which relies on the list running from the
        // lowest tile up.
        std::map<float, const NoteTile*> tileAt;
        std::map<float, int> colBelow;
        // -1 stands for no row below and matches no coin's column.
        int previous = -1;
        for (const auto& tile : board->getNoteTiles()) {
            tileAt[tile->getPositionY()] = tile.get();
            colBelow[tile->getPositionY()] = previous;
            previous = tile->getRowCol().col;
        }
        for (const auto& coin : board->getCoinTiles()) {
            ++coins;
            const float y = coin->getPositionY();
            // This must stop the test before the lookup that follows: operator[] would add a null
            // entry for an unknown height, and the code would then dereference it.
            ASSERT_EQ(tileAt.count(y), 1u) << "a coin stands beside a tile";
            const NoteTile& tile = *tileAt[y];
            EXPECT_NE(coin->getCol(), tile.getRowCol().col);
            EXPECT_NE(coin->getCol(), colBelow[y]);
            // The coin's touch height is at least 480 and grows with a long tile beside it: 480
            // next to one beat (320 px), 640 next to two, 960 next to three.
            EXPECT_FLOAT_EQ(coin->getClickContentSizeHeight(),
                            std::max(480.0f, tile.getContentSize().height));
            // With the tile in column 1 and the row below in column 3, the coin has to take the
            // column between them.
            if (tile.getRowCol().col == 1 && colBelow[y] == 3) {
                ++tileOneAfterThree;
                EXPECT_EQ(coin->getCol(), 2);
            }
        }
    }
    EXPECT_GT(coins, 20);
    EXPECT_GT(tileOneAfterThree, 0);
}

TEST_F(TileGeneratorTest, InABattleTheFirstRowStartsAt640WithoutAStartLabel)
{
    TestBoard* board = openBoard(scoreOf("1 1 1", "1", "1"), GameModel::BATTLE);
    ASSERT_NE(board, nullptr);
    const NoteTile& first = *board->getNoteTiles().front();
    // That is two rows up; in normal play START stands at 320.
    EXPECT_FLOAT_EQ(board->getGameNode()->convertToWorldSpace(first.getPosition()).y, 640.0f);
    EXPECT_FALSE(first.getIsStartKey());
    EXPECT_EQ(first.getChildByTag(NoteTile::kStartLabelTag), nullptr);
}

TEST_F(TileGeneratorTest, PartsWithoutSoundsOrBeatsEndAtOnceAndTheBarNeverDividesByZero)
{
    // Part 1 has no beats per row and part 2 no cells: both end without tiles.
    auto score = scoreOf("1 1", "1 1", "", 100);
    // A row's length in beats is what a note's beats are measured against, so zero leaves the part
    // without a usable scale even though its cells are there.
    score.organizations[0].baseBeats = 0.0f;
    TestBoard* board = openBoard(score);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(driver.logs().contains("no usable baseBeats")) << driver.logs().text();
    EXPECT_TRUE(board->getTileSounds()[0].empty());
    // The empty part also counts no taps, which is the zero that the progress bar has to cope with
    // below.
    EXPECT_EQ(board->getStageTapCounts()[0], 0);
    ASSERT_FALSE(board->getNoteTiles().empty());
    EXPECT_TRUE(board->getNoteTiles().front()->getIsLastKey()) << "START carries the end of the empty part";

    auto* bar = driver.find<engine::LoadingBar>("root/functionNode/barbg/LoadingBar");
    ASSERT_NE(bar, nullptr);
    board->showProgress(true);
    // isfinite rejects both infinity and NaN, the two results a float division by zero can give.
    EXPECT_TRUE(std::isfinite(bar->getPercent()));
    // A part without tiles must still move the group index on, or generation would stay at the
    // first part and not reach three.
    generateUntil(*board, 3);
    EXPECT_EQ(board->getGroupIndex(), 3);
}

} // namespace
