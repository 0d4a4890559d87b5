// Touch judging: what a tap hits, what is a miss and where it flashes,
// coins, holds with several fingers, the fallen tile and the back key.
#include "BoardFixture.h"

#include "dialogs/PauseDialogLayer.h"
#include "engine/core/Layer.h"
#include "engine/input/Touch.h"
#include "gameplay/FunctionLayer.h"

namespace {

using engine::Vec2;
using gametest::BoardTest;
using gametest::scoreOf;
using gametest::TestBoard;

// Tap points are worked out in world coordinates from where a tile is at that moment, so a point
// is only good until the board scrolls and has to be computed again after frames have run.
struct TouchJudgingTest : BoardTest {
    // A board in play that does not scroll: START is tapped already.
    TestBoard* playingBoard(const std::string& part, float speed = 0.0f)
    {
        // No board means a null result, so each caller asserts on the pointer before using it.
        TestBoard* board = openBoard(scoreOf(part, "1 1 1", "1 1 1"), GameModel::NORMAL, speed);
        if (!board) {
            return nullptr;
        }
        // This tap uses up START, so the front of the tile list is afterwards the first tile of
        // the part.
        playNextTile(*board);
        return board;
    }
    // A world point relative to a tile's bottom-left corner.
    static Vec2 at(const NoteTile& tile, float dx, float dy) { return worldOf(tile) + Vec2(dx, dy); }
    static Vec2 worldOf(const engine::Node& node)
    {
        // A node's position is in its parent's space, so the parent does the conversion; a node
        // without a parent cannot be passed here.
        return node.getParent()->convertToWorldSpace(node.getPosition());
    }
    // Gives the lowest-numbered column with no tile starting at height y, for example 1 when the
    // only tile of the row is in column 0. The height is in the tiles' own space, not in world
    // coordinates.
    static int freeColumn(const BaseGame& board, float y)
    {
        bool used[4] = {false, false, false, false};
        for (const auto& tile : board.getNoteTiles()) {
            // The comparison is exact, so y has to be read from a tile and not calculated. A tall
            // tile that starts lower and reaches into the row does not count as taking its column.
            if (tile->getPositionY() == y) {
                used[tile->getRowCol().col] = true;
            }
        }
        // When all four columns are taken, find returns the end and the result is 4, which is no
        // valid column.
        return static_cast<int>(std::find(used, used + 4, false) - used);
    }
};

TEST_F(TouchJudgingTest, ATapReachesTenPixelsBesideAndOneHundredSixtyAboveAShortTile)
{
    struct Case {
        const char* name;
        float dx, dy;
        bool hits;
    };
    // The tile is 180 px wide and 320 px high, so the reach runs from -10 to 190 across and from 0
    // to 480 (320 + 160) upwards. The limits themselves still hit, and one pixel further does not.
    const Case cases[] = {
        {"bottom-left corner", 0.0f, 0.0f, true},       {"10 px to the left", -10.0f, 100.0f, true},
        {"10 px to the right", 190.0f, 100.0f, true},   {"160 px above the top", 90.0f, 480.0f, true},
        {"11 px to the left", -11.0f, 100.0f, false},   {"just below", 90.0f, -1.0f, false},
        {"161 px above the top", 90.0f, 481.0f, false},
    };
    for (const Case& c : cases) {
        // A hit removes the tile and a miss ends play, so every case needs a new board.
        SCOPED_TRACE(c.name);
        // The tile above sits in another column; a tap beside the reach is a miss or nothing.
        TestBoard* board = playingBoard("1 r4 1 1");
        ASSERT_NE(board, nullptr);
        // The reference keeps the tile alive after the board has dropped it, so the comparison
        // below cannot meet another tile at a reused address.
        engine::RefPtr<NoteTile> lowest = board->getNoteTiles().front();
        driver.tap(at(*lowest, c.dx, c.dy), 3);
        // A hit shows as the front tile having changed. The empty check has to come first because
        // front() on an empty list is undefined.
        const bool hit = board->getNoteTiles().empty() || board->getNoteTiles().front() != lowest;
        EXPECT_EQ(hit, c.hits);
    }
}

TEST_F(TouchJudgingTest, OnlyTheNextTileOrItsPairPartnerCanBeHit)
{
    TestBoard* board = playingBoard("1 1 1 a1 1");
    ASSERT_NE(board, nullptr);
    // This is a copy, so the indices keep naming the same tiles while the board's own list gets
    // shorter.
    const auto tiles = board->getNoteTiles(); // 1, 1, pair(1, a1), 1
    ASSERT_GE(tiles.size(), 5u);
    driver.tap(at(*tiles[1], 90.0f, 160.0f), 3);
    EXPECT_EQ(board->getNoteTiles().size(), tiles.size()) << "the second tile is not next";
    EXPECT_FALSE(board->getIsGameOver()) << "a tap on a waiting tile is no miss";

    // These two taps take tiles 0 and 1, which makes the main tile of the pair next.
    playNextTile(*board);
    playNextTile(*board);
    ASSERT_EQ(board->getNoteTiles().front(), tiles[2]);
    driver.tap(at(*tiles[3], 90.0f, 160.0f), 3); // the pair partner first
    EXPECT_EQ(board->getNoteTiles().front(), tiles[2]) << "the main tile of the pair stays next";
    // With the partner gone from the middle of the list, the tile after the pair moves up from
    // index 2 to index 1.
    EXPECT_EQ(board->getNoteTiles()[1], tiles[4]);
    driver.tap(at(*tiles[2], 90.0f, 160.0f), 3);
    EXPECT_EQ(board->getNoteTiles().front(), tiles[4]);
    EXPECT_FALSE(board->getIsGameOver());
}

TEST_F(TouchJudgingTest, MissesFlashTheTappedCellOrTheGapAndEndPlay)
{
    struct Case {
        const char* name;
        bool inGap;
    };
    for (const Case c : {Case{"empty cell of the lowest row", false}, Case{"gap left by a rest", true}}) {
        SCOPED_TRACE(c.name);
        // At 320 px a beat, the rest of 1.5 leaves a gap of 480 px above the lowest tile, the
        // flash height expected below.
        TestBoard* board = playingBoard("1 r1.5 1 1");
        ASSERT_NE(board, nullptr);
        const NoteTile& lowest = *board->getNoteTiles().front();
        const int column = freeColumn(*board, lowest.getPositionY());
        // Columns are 180 px wide, so this lies 40 px inside the free one: x is 220 for column 1.
        const float x = 180.0f * static_cast<float>(column) + 40.0f;
        // The gap covers 320 to 800 px above the tile's bottom, and the tap at 320 + 200 = 520
        // falls well inside it. The other case taps 200 px up, within the row itself.
        const float y = c.inGap ? worldOf(lowest).y + 320.0f + 200.0f : worldOf(lowest).y + 200.0f;
        driver.tap(Vec2(x, y), 3);
        ASSERT_TRUE(board->getIsGameOver());
        EXPECT_TRUE(board->getIsPaused());
        engine::Node* flash = board->getErrorFlash();
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->getParent(), board->getGameNode());
        EXPECT_FLOAT_EQ(flash->getPositionX(), 180.0f * static_cast<float>(column) + 1.0f);
        // The flash is a child of the game node, as the tiles are placed in its space, so its
        // height is compared with the tile's local position and not with the world one.
        EXPECT_FLOAT_EQ(flash->getPositionY(), lowest.getPositionY() + (c.inGap ? 320.0f : 0.0f));
        EXPECT_FLOAT_EQ(flash->getContentSize().width, 180.0f);
        EXPECT_FLOAT_EQ(flash->getContentSize().height, c.inGap ? 480.0f : 320.0f);
        EXPECT_EQ(driver.sounds().playCount("button_click.mp3"), 1u);
        // Without this the second case would also count the first one's click.
        driver.sounds().clear();

        const size_t tiles = board->getNoteTiles().size();
        playNextTile(*board);
        EXPECT_EQ(board->getNoteTiles().size(), tiles) << "after a miss every touch is ignored";
    }
}

TEST_F(TouchJudgingTest, ACoinInTheTappedCellIsCaughtInsteadOfAMiss)
{
    TestBoard* board = playingBoard("1 1 1");
    ASSERT_NE(board, nullptr);
    const NoteTile& lowest = *board->getNoteTiles().front();
    const int column = freeColumn(*board, lowest.getPositionY());
    // The coin lies in the same row as the next tile but in a column without one, where a tap
    // would otherwise be a miss.
    board->createCoinTile(column, lowest.getPositionY(), 0.0f);
    // A Bonus Time coin reaches 480 px up from its row's bottom.
    driver.tap(Vec2(180.0f * static_cast<float>(column) + 90.0f, worldOf(lowest).y + 470.0f), 3);
    EXPECT_FALSE(board->getIsGameOver());
    EXPECT_TRUE(board->getCoinTiles().empty());
    EXPECT_EQ(board->getFunctionLayer()->getCoinNumber(), 1);
    // The caught count is right straight after the tap, but the displayed one follows the flying
    // icon, so frames have to run before it is checked.
    driver.stepSeconds(0.7f);
    EXPECT_EQ(board->getFunctionLayer()->getDisplayCoinNumber(), 1) << "shown once the icon arrives";
}

TEST_F(TouchJudgingTest, AfterAMissTheOtherTouchesOfTheSameEventCatchNoCoin)
{
    TestBoard* board = playingBoard("1 1 1");
    ASSERT_NE(board, nullptr);
    const NoteTile& lowest = *board->getNoteTiles().front();
    const int missColumn = freeColumn(*board, lowest.getPositionY());
    int coinColumn = 0;
    // At most two of the four columns are ruled out, so the search ends by column 2. With the tile
    // in column 0 the miss goes to column 1 and the coin to column 2.
    while (coinColumn == missColumn || coinColumn == lowest.getRowCol().col) {
        ++coinColumn;
    }
    board->createCoinTile(coinColumn, lowest.getPositionY(), 0.0f);
    // One event of two touches (as a device may deliver): the miss first, then a finger on the coin.
    const float y = worldOf(lowest).y + 100.0f;
    engine::RefPtr<engine::Touch> miss(
        engine::Touch::create(3, Vec2(180.0f * static_cast<float>(missColumn) + 90.0f, y)));
    engine::RefPtr<engine::Touch> onCoin(
        engine::Touch::create(4, Vec2(180.0f * static_cast<float>(coinColumn) + 90.0f, y)));
    // Both touches go to the board in one call, in this order. Two separate taps would be two
    // events and would not show that the miss stops the rest of the same event.
    board->touchesBegan({miss.get(), onCoin.get()}, nullptr);
    ASSERT_TRUE(board->getIsGameOver());
    EXPECT_EQ(board->getCoinTiles().size(), 1u);
    EXPECT_EQ(board->getFunctionLayer()->getCoinNumber(), 0);
}

TEST_F(TouchJudgingTest, TwoFingersHoldTwoLongTilesAndEachLiftEndsOnlyItsOwnHold)
{
    TestBoard* board = playingBoard("3 a3 1 1", 320.0f);
    ASSERT_NE(board, nullptr);
    engine::RefPtr<NoteTile> left = board->getNoteTiles()[0];
    engine::RefPtr<NoteTile> right = board->getNoteTiles()[1];
    ASSERT_EQ(left->getType(), NoteTile::LONG);
    ASSERT_EQ(right->getType(), NoteTile::LONG);
    // The finger ids 5 and 6 tie each hold to its own touch, and the later release and move name
    // them again.
    driver.press(at(*left, 90.0f, 50.0f), 5);
    driver.press(at(*right, 90.0f, 50.0f), 6);
    driver.step(20);
    EXPECT_EQ(board->getHoldingTiles().size(), 2u);
    // The board has scrolled for 20 frames, so the point is taken from the tile's present
    // position.
    driver.release(at(*right, 90.0f, 50.0f), 6);
    driver.step();
    EXPECT_FALSE(right->getIsHolding());
    EXPECT_TRUE(left->getIsHolding());
    ASSERT_EQ(board->getHoldingTiles().size(), 1u);
    EXPECT_EQ(board->getHoldingTiles().front(), left);
    // 300 px from the left edge is far outside the tile's reach, which ends at 190 px.
    driver.move(at(*left, 300.0f, 0.0f), 5); // sliding neither ends the hold nor hits anything
    driver.step();
    EXPECT_TRUE(left->getIsHolding());
}

TEST_F(TouchJudgingTest, AFallenTileEndsPlayAndTheBoardSlidesItBackToTheBottom)
{
    TestBoard* board = playingBoard("1 1 1", 600.0f);
    ASSERT_NE(board, nullptr);
    engine::RefPtr<NoteTile> lowest = board->getNoteTiles().front();
    // The frame limit keeps the test from hanging if play never ends; the assertion after the loop
    // then reports it.
    for (int i = 0; i < 200 && !board->getIsGameOver(); ++i) {
        driver.step();
    }
    ASSERT_TRUE(board->getIsGameOver());
    // The tile is 320 px high, so below -320 even its top edge has left the screen.
    EXPECT_LT(worldOf(*lowest).y, -320.0f);
    driver.stepSeconds(0.3f);
    EXPECT_NEAR(worldOf(*lowest).y, 0.0f, 0.5f);
    EXPECT_FALSE(board->getDialogStack().size() > 0);
}

TEST_F(TouchJudgingTest, TheBackKeyLeavesBeforeStartWithoutARefundAndPausesDuringPlay)
{
    bool menuOpened = false;
    // The menu's entry is replaced by one that records the request and gives an empty layer, so
    // leaving can be seen without building the real menu.
    SceneTable::set(QzSceneManage::MAIN_SCENE, [&]() -> engine::Layer* {
        menuOpened = true;
        return engine::Layer::create();
    });
    // Read before the board opens, so that a life taken at the start would show as well as one
    // given back.
    const int lives = Manager::getLifeNumber();
    TestBoard* ready = openBoard(scoreOf("1 1", "1", "1"));
    ASSERT_NE(ready, nullptr);
    driver.backKey();
    EXPECT_TRUE(menuOpened);
    EXPECT_EQ(Manager::getLifeNumber(), lives) << "a start takes no life, so leaving gives none back";

    // In a battle the same key before the start does nothing: the menu is not asked for and the
    // board stays on screen.
    TestBoard* battle = openBoard(scoreOf("1 1", "1", "1"), GameModel::BATTLE);
    menuOpened = false;
    driver.backKey();
    EXPECT_FALSE(menuOpened);
    EXPECT_EQ(driver.screenLayer(), battle);

    TestBoard* playing = playingBoard("1 1 1");
    ASSERT_NE(playing, nullptr);
    driver.backKey();
    ASSERT_EQ(playing->getDialogStack().size(), 1u);
    EXPECT_NE(dynamic_cast<PauseDialogLayer*>(playing->getDialogStack().back().get()), nullptr);
    EXPECT_TRUE(playing->getIsPaused());
}

TEST_F(TouchJudgingTest, InABattleTouchesWaitForTheCountdownWhichStartsPlay)
{
    TestBoard* board = openBoard(scoreOf("1 1 1", "1 1", "1 1"), GameModel::BATTLE, 320.0f);
    ASSERT_NE(board, nullptr);
    // Touch is switched off by hand here, and the start of play has to switch it on again, as
    // checked further down.
    board->setTouchEnabled(false);
    engine::RefPtr<NoteTile> first = board->getNoteTiles().front();
    driver.tap(at(*first, 90.0f, 100.0f), 3);
    EXPECT_EQ(board->getNoteTiles().front(), first) << "no touch before the countdown ends";
    EXPECT_EQ(board->getState(), GameState::READY);

    // Nobody taps START in this loop; frames alone must bring the board out of READY, within 600
    // of them.
    for (int i = 0; i < 600 && board->getState() == GameState::READY; ++i) {
        driver.step();
    }
    ASSERT_EQ(board->getState(), GameState::PLAYING) << "the HUD's 3-2-1 starts the battle";
    EXPECT_TRUE(board->getIsTouchEnabled());
    playNextTile(*board);
    EXPECT_NE(board->getNoteTiles().front(), first);
    EXPECT_FALSE(board->getIsGameOver());
}

} // namespace
