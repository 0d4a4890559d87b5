// Normal song play on a real song of the content, frame by frame.
#include "GameplayFixture.h"

#include "dialogs/ContinueGameDialogLayer.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "gameplay/FunctionLayer.h"

#include <map>

namespace {

using gametest::GameplayTest;

constexpr int kShortSong = 74; // three short parts with long tiles and pairs

// Plays songs of the real content through the headless driver. The helpers turn the driver's sound
// log and a tile's score cells into comparable values, so the tests can check which notes a tap
// starts and how many share a frame.
struct NormalPlayTest : GameplayTest {
    // The most notes sounded in any one frame so far.
    size_t mostNotesInAFrame()
    {
        // Counts plays by frame number, leaving out the button click and files whose names begin
        // with game_. It sees what the log holds, so after sounds().clear() the answer covers the
        // plays since then.
        std::map<uint64_t, size_t> perFrame;
        size_t most = 0;
        for (const auto& play : driver.sounds().plays()) {
            if (play.file != "button_click.mp3" && play.file.find("game_") != 0) {
                most = std::max(most, ++perFrame[play.frame]);
            }
        }
        return most;
    }

    // The files a tap on the tile sounds: its melody then its accompaniment,
    // rests skipped, each file once.
    static std::vector<std::string> soundedFiles(const NoteTile& tile)
    {
        // The order matters, because the tests compare this list with the logged plays element by
        // element. A file found in both melody and accompaniment keeps its first place.
        std::vector<std::string> files;
        for (const auto* cells : {&tile.singleSound().meanCells(), &tile.singleSound().assistCells()}) {
            for (const PianoScoreCell& cell : *cells) {
                if (!cell.isRest &&
                    std::find(files.begin(), files.end(), cell.getFileName()) == files.end()) {
                    files.push_back(cell.getFileName());
                }
            }
        }
        return files;
    }
};

TEST_F(NormalPlayTest, AWholeGameEarnsThreeStarsBonusTimeCoinsAContinueAndEndsWithItsResult)
{
    GameOverInfo handedOver;
    bool ended = false;
    SceneTable::set(QzSceneManage::END, [&]() -> engine::Layer* {
        handedOver = Manager::getEndGameInfo();
        ended = true;
        return engine::Layer::create();
    });
    // Enough for the first offer at 100, with a round remainder to check afterwards.
    Manager::setCoinNumber(1000);
    Game* game = startSong(kShortSong);
    ASSERT_NE(game, nullptr) << driver.logs().text();
    const engine::RefPtr<Game> keep(game); // read after the result scene replaced it
    FunctionLayer* hud = game->getFunctionLayer();

    int lastScore = 0;
    bool scoreFell = false;
    autoplay(
        *game, [&] { return game->getState() == GameState::BONUS_TIME; }, 20000, 200.0f,
        [&] {
            // The |= keeps a single drop on record even if the score rises again before the loop
            // ends.
            scoreFell |= hud->getScore() < lastScore;
            lastScore = hud->getScore();
        });
    ASSERT_EQ(game->getState(), GameState::BONUS_TIME) << "stars " << hud->getStarNumber();
    EXPECT_FALSE(game->getIsGameOver());
    EXPECT_EQ(hud->getStarNumber(), 3);
    EXPECT_FALSE(scoreFell);
    EXPECT_GT(hud->getScore(), 78);
    EXPECT_LE(mostNotesInAFrame(), 2u);

    autoplay(
        *game, [&] { return game->getState() == GameState::ENDLESS_RUSH; }, 2000);
    ASSERT_EQ(game->getState(), GameState::ENDLESS_RUSH);
    EXPECT_GT(hud->getCoinNumber(), 0) << "coin rows were caught";
    // The count rises at the catch while the displayed number waits for the flying icons, so the
    // two are compared once these have landed.
    driver.stepSeconds(1.0f); // the last coin icons arrive
    EXPECT_EQ(hud->getCoinNumber(), hud->getDisplayCoinNumber());

    // A deliberate miss: the empty cell beside the lowest tile.
    autoplay(
        *game,
        [&] { return !game->getNoteTiles().empty() && worldBottom(*game->getNoteTiles().front()) < 600.0f; },
        600);
    const NoteTile& lowest = *game->getNoteTiles().front();
    bool occupied[4] = {false, false, false, false};
    for (const auto& tile : game->getNoteTiles()) {
        // Tiles of one row share the same y, so exact equality finds the partners of a pair.
        if (tile->getPositionY() == lowest.getPositionY()) {
            occupied[tile->getRowCol().col] = true;
        }
    }
    // The first free column: with tiles in 0 and 2 this gives 1, and the tap goes to x = 270. It
    // counts on a free cell; a full row would give 4 and a tap at x = 810, right of the four
    // columns.
    const int freeColumn = static_cast<int>(std::find(occupied, occupied + 4, false) - occupied);
    const float missX = 180.0f * static_cast<float>(freeColumn) + 90.0f;
    const float missY = worldBottom(lowest) + 150.0f;
    driver.tap(engine::Vec2(missX, missY), 7);
    EXPECT_TRUE(game->getIsGameOver());
    ASSERT_NE(game->getErrorFlash(), nullptr);
    EXPECT_EQ(driver.sounds().playCount("button_click.mp3"), 1u);

    // A little over the one second between the miss and the offer.
    driver.stepSeconds(1.1f);
    ASSERT_FALSE(game->getDialogStack().empty()) << "the continue offer opens 1 s after the miss";
    auto* offer = dynamic_cast<ContinueGameDialogLayer*>(game->getDialogStack().back().get());
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getPrice(), 100);
    driver.stepSeconds(0.5f); // its opening animation
    // An offer without children yields null here, so the assertion below reports it instead of
    // front() being called on an empty list.
    auto* continueButton = offer->getChildren().empty()
                               ? nullptr
                               : offer->getChildren().front()->getChildByPath("bg/continueButton");
    ASSERT_NE(continueButton, nullptr);
    driver.tap(engine::HeadlessDriver::worldCentre(*continueButton), 8);
    driver.stepSeconds(0.5f);
    // 1000 less the price of 100, which shows that the tap was charged once.
    EXPECT_EQ(Manager::getCoinNumber(), 900);
    EXPECT_EQ(game->getContinueCount(), 1);
    EXPECT_FALSE(game->getIsGameOver());
    EXPECT_EQ(game->getErrorFlash(), nullptr);
    ASSERT_FALSE(game->getNoteTiles().empty());
    const NoteTile& resumeTile = *game->getNoteTiles().front();
    EXPECT_TRUE(resumeTile.getIsStartKey());
    // 320 px is one row height, so the board resumes with START one row above the bottom edge.
    EXPECT_FLOAT_EQ(worldBottom(resumeTile), 320.0f);
    EXPECT_TRUE(game->getIsPaused()) << "nothing moves until START is tapped";

    // START waits at 320, so a lowest tile under 250 shows that the board is moving again.
    autoplay(
        *game, [&] { return worldBottom(*game->getNoteTiles().front()) < 250.0f; }, 600, 150.0f);
    EXPECT_FALSE(game->getIsPaused());

    // The final miss: nobody taps, the lowest tile falls.
    const int score = hud->getScore();
    const int coins = hud->getCoinNumber();
    for (int i = 0; i < 600 && !game->getIsGameOver(); ++i) {
        driver.step();
    }
    ASSERT_TRUE(game->getIsGameOver());
    driver.stepSeconds(1.1f);
    ASSERT_FALSE(game->getDialogStack().empty());
    auto* second = dynamic_cast<ContinueGameDialogLayer*>(game->getDialogStack().back().get());
    ASSERT_NE(second, nullptr);
    // The price has gone from 100 to 200 after one continue.
    EXPECT_EQ(second->getPrice(), 200);
    // Long enough for an unanswered offer to run out and lead to the END scene, whose entry sets
    // ended.
    driver.stepSeconds(9.0f); // no answer: the offer gives up
    ASSERT_TRUE(ended);
    EXPECT_EQ(handedOver.score, score);
    EXPECT_EQ(handedOver.stars, 3);
    EXPECT_EQ(handedOver.coins, coins);
    EXPECT_EQ(handedOver.speed, 0);
    // The scene has been replaced by now; the reference held in keep is what makes this call on
    // the game valid.
    const GameOverInfo expected = game->makeGameOverInfo();
    EXPECT_EQ(handedOver.partTiles, expected.partTiles);
    EXPECT_GT(handedOver.partTiles[0], 0);
}

TEST_F(NormalPlayTest, ASongWithThreeStarsStoredGoesFromTheThirdStarStraightToEndlessRush)
{
    // The record has to be stored before the song starts and reaches its third star; with three
    // stars in it, Bonus Time is skipped.
    Manager::setGameRecrod(kShortSong, Record(500, 3));
    Game* game = startSong(kShortSong);
    ASSERT_NE(game, nullptr);
    bool sawBonusTime = false;
    autoplay(
        *game, [&] { return game->getState() == GameState::ENDLESS_RUSH; }, 20000, 200.0f,
        [&] { sawBonusTime |= game->getState() == GameState::BONUS_TIME; });
    ASSERT_EQ(game->getState(), GameState::ENDLESS_RUSH);
    EXPECT_FALSE(sawBonusTime);
    EXPECT_EQ(game->getFunctionLayer()->getStarNumber(), 3);

    // Endless Rush makes the parts again, faster with each level.
    const float speedAtRush = game->getSpeed();
    autoplay(
        *game, [&] { return game->getFunctionLayer()->getStarNumber() == 4; }, 20000);
    EXPECT_EQ(game->getFunctionLayer()->getStarNumber(), 4) << "the first crown after the fourth part";
    EXPECT_GT(game->getSpeed(), speedAtRush);
    EXPECT_FALSE(game->getIsGameOver());
}

TEST_F(NormalPlayTest, EachTapSoundsItsTilesNotesInThatFrameAndNothingTwice)
{
    Game* game = startSong(0); // mostly short tiles
    ASSERT_NE(game, nullptr);
    playNextTile(*game);
    int checked = 0;
    for (int tap = 0; tap < 20; ++tap) {
        SCOPED_TRACE(tap);
        stepUntilLowestAt(*game, 200.0f);
        // Held by reference count because the tap can take the tile off the board, while
        // touchPoint still needs it for the release.
        engine::RefPtr<NoteTile> tile = game->getNoteTiles().front();
        if (tile->getType() == NoteTile::LONG) {
            playNextTile(*game); // its notes follow the hold
            continue;
        }
        ++checked;
        const std::vector<std::string> expected = soundedFiles(*tile);
        // Cleared right before the press, so the log holds this tap's sounds and nothing from
        // earlier tiles.
        driver.sounds().clear();
        driver.press(touchPoint(*tile), 1);
        driver.step();
        std::vector<std::string> played;
        for (const auto& play : driver.sounds().plays()) {
            played.push_back(play.file);
        }
        // The whole list is expected within one frame, and the other tests hold a frame to two
        // notes, so a tile with more could not be compared this way.
        ASSERT_LE(expected.size(), 2u) << "this song's tiles hold at most two notes";
        EXPECT_EQ(played, expected) << "the tile's notes, in order, once each, in the frame of the tap";
        driver.release(touchPoint(*tile), 1);
        driver.step();
    }
    // Long tiles are skipped, so this makes sure that at least 15 of the 20 taps were really
    // compared.
    EXPECT_GE(checked, 15);
    EXPECT_FALSE(game->getIsGameOver());
}

TEST_F(NormalPlayTest, ATapBetweenFramesSoundsItsTilesNotesAtOnceWithinTheFramesTwo)
{
    Game* game = startSong(0);
    ASSERT_NE(game, nullptr);
    playNextTile(*game);
    // The cast is unchecked and valid only while the director runs on the headless renderer; its
    // frame counter shows whether anything was drawn.
    auto& renderer = static_cast<engine::NullRenderer&>(engine::Director::getInstance().getRenderer());
    int checked = 0;
    for (int tap = 0; tap < 12; ++tap) {
        SCOPED_TRACE(tap);
        stepUntilLowestAt(*game, 200.0f);
        engine::RefPtr<NoteTile> tile = game->getNoteTiles().front();
        if (tile->getType() == NoteTile::LONG) {
            playNextTile(*game);
            continue;
        }
        ++checked;
        const std::vector<std::string> expected = soundedFiles(*tile);
        driver.sounds().clear();
        // The frame count and the tile's height are noted before the press, to show that
        // dispatching it neither draws nor moves the board.
        const size_t drawn = renderer.frames();
        const float y = tile->getPositionY();
        driver.press(touchPoint(*tile), 1);
        // Delivers the waiting press without running a frame, unlike the previous test, where
        // step() does it.
        ASSERT_TRUE(driver.dispatchNow());
        std::vector<std::string> played;
        for (const auto& play : driver.sounds().plays()) {
            played.push_back(play.file);
        }
        EXPECT_EQ(played, expected) << "the tile's notes, in order, before the next frame";
        // Either the board is now empty or another tile is lowest; the empty check must come first
        // to guard front().
        EXPECT_TRUE(game->getNoteTiles().empty() || game->getNoteTiles().front() != tile) << "judged at once";
        EXPECT_EQ(renderer.frames(), drawn) << "nothing drawn between frames";
        EXPECT_EQ(tile->getPositionY(), y) << "the board does not move between frames";
        driver.step();
        // The log was not cleared after the tap, so an unchanged size means that the frame added
        // no second start of the same notes.
        EXPECT_EQ(driver.sounds().plays().size(), expected.size()) << "the frame's drain starts none twice";
        // Notes started between frames count towards the same limit of two as those started by the
        // frame itself.
        EXPECT_LE(mostNotesInAFrame(), 2u);
        driver.release(touchPoint(*tile), 1);
        driver.step();
    }
    // At least 8 of the 12 taps must have hit short tiles, or the loop would have proved little.
    EXPECT_GE(checked, 8);
    EXPECT_FALSE(game->getIsGameOver());
}

} // namespace
