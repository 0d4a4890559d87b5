// Note tiles on their own: short or long, the hold bar, release scores,
// the START label, pause, sub-sounds and removal below the screen.
#include "GameplayFixture.h"

#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "gameplay/CoinTile.h"

namespace {

using engine::Vec2;
using gametest::GameplayTest;

// Drives single note tiles on a bare board node, without a running game around them. soundOf
// splits a sound's beats evenly over its named cells, so 2 beats over four names give 0.5 each,
// and tileOf turns such a sound into a tile in column 1. The tests touch the tile through
// clickBegan and clickEnded, scroll lowers the board and steps frames, and callbacks write scores
// and removals into locals. Sounds are read back from the queue in Manager.
SinglePianoSound soundOf(float beats, std::vector<std::string> notes = {"c1"})
{
    SinglePianoSound sound;
    sound.setDelayBeats(beats);
    std::vector<PianoScoreCell> cells;
    for (size_t i = 0; i < notes.size(); ++i) {
        PianoScoreCell cell;
        cell.name = notes[i];
        cell.beats =
            i == 0 ? beats / static_cast<float>(notes.size()) : beats / static_cast<float>(notes.size());
        cells.push_back(cell);
    }
    sound.setMeanCells(cells);
    return sound;
}

struct NoteTileTest : GameplayTest {
    // A board of one node that the test scrolls by hand.
    engine::Node* board = nullptr;
    // The base SetUp has to run first: it loads the game data and the sprite sheets before a test
    // creates a tile. The scene with the board then replaces the empty scene it started.
    void SetUp() override
    {
        GameplayTest::SetUp();
        engine::Scene* scene = engine::Scene::create();
        board = engine::Node::create();
        scene->addChild(board);
        driver.runScene(scene);
    }
    // With the default baseBeats of 1, one beat is one 320 px row. The board holds the tile once
    // it is added, so a test that looks at a tile after its removal must keep its own RefPtr.
    NoteTile* tileOf(const SinglePianoSound& sound, float y = 0.0f, float baseBeats = 1.0f)
    {
        NoteTile* tile = NoteTile::create();
        tile->setBaseBeats(baseBeats);
        tile->setPianoInfo(sound);
        tile->setRowCol(RowCol{1, 1});
        tile->setPositionY(y);
        board->addChild(tile);
        return tile;
    }
    // Moves the board down by dy before each step, so each frame already sees the new position;
    // scroll(10.0f, 38) is 380 px over 38 frames.
    void scroll(float dy, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            board->setPositionY(board->getPositionY() - dy);
            driver.step();
        }
    }
};

TEST_F(NoteTileTest, BeatsDecideShortOrLongAndTheRowsALongTileSpans)
{
    struct Case {
        float beats;
        NoteTile::Type type;
        int units;
    };
    // Anything above one beat is long and rounds up to whole rows: 1.001 gives 2 and 2.5 gives 3,
    // while exactly 2 stays at 2 and half a beat still takes one row.
    const Case cases[] = {{1.0f, NoteTile::SHORT, 1},
                          {0.5f, NoteTile::SHORT, 1},
                          {1.001f, NoteTile::LONG, 2},
                          {2.0f, NoteTile::LONG, 2},
                          {2.5f, NoteTile::LONG, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beats);
        NoteTile* tile = tileOf(soundOf(c.beats));
        EXPECT_EQ(tile->getType(), c.type);
        EXPECT_EQ(tile->getUnits(), c.units);
        EXPECT_FLOAT_EQ(tile->getContentSize().height, 320.0f * static_cast<float>(c.units));
        const engine::Rect reach = tile->getClickRect();
        // The touch area is not the tile's size: a short tile of 320 px reaches 480, and a long
        // one reaches 640 even when it is 960 px high.
        EXPECT_EQ(reach, engine::Rect(170.0f, 0.0f, 200.0f, c.type == NoteTile::SHORT ? 480.0f : 640.0f));
    }
    NoteTile* three = tileOf(soundOf(3.0f));
    auto* track = three->getChildByName<engine::Scale9Sprite>("track");
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->getContentSize().height, 695.0f);
    EXPECT_EQ(track->getPosition(), Vec2(90.0f, 135.0f));
}

TEST_F(NoteTileTest, AHoldFillsTheBarAheadOfTheFingerAndCompletesAtTheTop)
{
    NoteTile* tile = tileOf(soundOf(2.0f));
    // The start value of -1 tells a callback that never ran from a score of 0.
    int points = -1;
    tile->scoreCallback = [&](int n) { points = n; };
    ASSERT_TRUE(tile->clickBegan(1, Vec2(270.0f, 100.0f)));
    driver.step();
    // The bar runs 160 px ahead of the finger: a touch at y 100 shows 260 px before the board has
    // moved.
    EXPECT_FLOAT_EQ(tile->getHoldBar()->getContentSize().height, 260.0f);
    scroll(10.0f, 38); // 380 px down: the bar is at the tile's 640 px top
    EXPECT_TRUE(tile->getIsHolding());
    // 260 + 380 is exactly 640, which still counts as holding; the bar must pass the top, so one
    // more pixel completes the tile.
    scroll(1.0f);
    EXPECT_FALSE(tile->getIsHolding());
    EXPECT_TRUE(tile->getIsCompleted());
    EXPECT_EQ(points, 2);
    EXPECT_FALSE(tile->clickEnded(1)) << "a completed hold is over";
}

TEST_F(NoteTileTest, AnEarlyReleaseScoresTheWholeRowsOfTheBarWithoutALabel)
{
    NoteTile* tile = tileOf(soundOf(2.0f));
    int points = -1;
    tile->scoreCallback = [&](int n) { points = n; };
    tile->clickBegan(1, Vec2(270.0f, 100.0f));
    scroll(10.0f, 24); // the bar reaches 500 px
    EXPECT_FLOAT_EQ(tile->getHoldBar()->getContentSize().height, 500.0f);
    EXPECT_FALSE(tile->clickEnded(2)) << "another finger";
    EXPECT_TRUE(tile->clickEnded(1));
    // 500 px of bar covers one whole 320 px row and part of a second, and the part earns nothing.
    EXPECT_EQ(points, 1);
    for (engine::Node* child : tile->getChildren()) {
        EXPECT_EQ(dynamic_cast<engine::Label*>(child), nullptr);
    }
}

TEST_F(NoteTileTest, SubSoundsStartOneAFrameAsTheHoldPassesThem)
{
    NoteTile* tile = tileOf(soundOf(2.0f, {"c1", "d1", "e1", "f1"}));
    tile->clickBegan(1, Vec2(270.0f, 0.0f));
    driver.step();
    EXPECT_TRUE(Manager::getWillPlayPianoSound().empty()) << "nothing before the hold moves";
    scroll(400.0f); // past three sub-sounds at once: only the first starts
    // Reading a name also takes it out of the queue, so the empty second read proves that d1 was
    // not queued in the same frame.
    EXPECT_EQ(Manager::getWillPlayPianoSound(), "c1.mp3");
    EXPECT_TRUE(Manager::getWillPlayPianoSound().empty());
    driver.step();
    EXPECT_EQ(Manager::getWillPlayPianoSound(), "d1.mp3");
}

TEST_F(NoteTileTest, APausedTileTakesOnlyTheStartTouchAndTheStartLabelIs160Wide)
{
    NoteTile* plain = tileOf(soundOf(1.0f));
    plain->pause(true);
    EXPECT_FALSE(plain->clickBegan(1, Vec2(270.0f, 100.0f)));

    // The tile stands one row up, so the touch at y 420 lands 100 px above its bottom edge.
    NoteTile* start = tileOf(soundOf(1.0f), 320.0f);
    start->setIsStartKey(true);
    auto* label = dynamic_cast<engine::Label*>(start->getChildByTag(NoteTile::kStartLabelTag));
    ASSERT_NE(label, nullptr);
    // The content size leaves out the label's own scale, so the width on screen is the product of
    // the two.
    EXPECT_NEAR(label->getContentSize().width * label->getScaleX(), 160.0f, 0.01f);
    EXPECT_EQ(label->getPosition(), Vec2(90.0f, 160.0f));
    start->pause(true);
    bool started = false;
    start->startKeyCallback = [&] { started = true; };
    EXPECT_TRUE(start->clickBegan(1, Vec2(270.0f, 420.0f)));
    EXPECT_TRUE(started);
    EXPECT_EQ(start->getChildByTag(NoteTile::kStartLabelTag), nullptr);
}

TEST_F(NoteTileTest, AnEmptyScorePieceQueuesNoFile)
{
    SinglePianoSound sound = soundOf(1.0f, {"c1", ""});
    NoteTile* tile = tileOf(sound);
    tile->clickBegan(1, Vec2(270.0f, 100.0f));
    // No frame runs between the touch and these reads: a short tile queues its sound inside
    // clickBegan, unlike a hold, which queues as it moves.
    EXPECT_EQ(Manager::getWillPlayPianoSound(), "c1.mp3");
    EXPECT_TRUE(Manager::getWillPlayPianoSound().empty()) << "no \".mp3\" for the nameless cell";
}

TEST_F(NoteTileTest, TilesLeaveTwoRowsBelowTheScreenAndCoinsAtFourHundredEighty)
{
    // The RefPtrs keep the tile and the coin alive after the board lets go of them; the getParent
    // checks below would otherwise read freed objects.
    engine::RefPtr<NoteTile> tile = tileOf(soundOf(1.0f));
    bool removed = false;
    tile->removeCallback = [&](NoteTile*) { removed = true; };
    engine::RefPtr<CoinTile> coin = CoinTile::create();
    board->addChild(coin.get());
    bool lost = false;
    coin->finishCallback = [&](CoinTile*, bool collected) { lost = !collected; };

    scroll(470.0f);
    EXPECT_FALSE(lost);
    coin->pause(true);
    // 490 px down is past the coin's limit of 480, but the pause holds the loss back.
    scroll(20.0f);
    EXPECT_FALSE(lost) << "a paused coin is never lost";
    coin->pause(false);
    // No scrolling is needed here: the coin is already below its limit, and the first frame after
    // the pause notices it.
    driver.step();
    EXPECT_TRUE(lost);
    EXPECT_EQ(coin->getParent(), nullptr);

    scroll(469.0f); // the tile's top at -639
    EXPECT_FALSE(removed);
    // The board is now 961 px down, which puts the top of the 320 px tile at -641, just past two
    // rows below the screen.
    scroll(2.0f);
    EXPECT_TRUE(removed);
    EXPECT_EQ(tile->getParent(), nullptr);
}

} // namespace
