// The speed challenge on the shipped content: the speed curve, the stage
// songs, the result and the end of a run.
#include "GameplayFixture.h"
#include "support/DialogTest.h"

#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Text.h"
#include "gameplay/ChallengeGame.h"
#include "gameplay/FunctionLayer.h"
#include "state/ManagerState.h"
#include "state/SceneTable.h"
#include "ui/BaseDialogLayer.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

using gametest::GameplayTest;

// Reaches into the run where a test needs a given speed or stage.
struct ProbeChallenge : ChallengeGame {
    // Writes the speed directly, so that a result can be checked for an exact value without
    // playing up to it.
    void setSpeed(float value) { speed = value; }
    using ChallengeGame::finishCreateOrganization;
};

// Offers two ways into a run: startChallenge() takes the app's own route through the Manager,
// while startProbe() puts a ProbeChallenge on screen so that a test can set the speed or finish
// parts by hand.
struct ChallengeGameTest : GameplayTest {
    ChallengeGame* startChallenge()
    {
        Manager::goChallengeGameScene();
        driver.step();
        return dynamic_cast<ChallengeGame*>(driver.screenLayer());
    }
    ProbeChallenge* startProbe()
    {
        // The Manager's scene change is bypassed here, so the game model has to be set by hand,
        // and before the game is created, because its set-up already depends on the mode.
        manager_detail::state().currentGameModel = GameModel::CHALLENGE;
        ProbeChallenge* game = engine::createRef<ProbeChallenge>();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(game);
        driver.runScene(scene);
        return game;
    }
    // A tile of tileBeats beats is 320 pixels high and has to pass in the time those beats last.
    // At 100 beats a minute and one beat a tile that is 0.6 s, so 320 / 0.6 = 533.33 pixels per
    // second.
    static float startSpeed(int song)
    {
        const float bpm = static_cast<float>(Manager::getPianoScoreIndividuality(song).baseBpm);
        return 320.0f / ((60.0f / bpm) * Manager::getSongInfo(song).tileBeats);
    }
    std::string shownSpeed(const ChallengeGame& game) const
    {
        // The challenge shows its speed in the text that holds the score in normal play. A missing
        // node gives an empty string, which fails the comparison instead of crashing the test.
        auto* text = game.getFunctionLayer()->getRootNode()->getChildByName<engine::Text>("scoreNumText");
        return text ? text->getString() : "";
    }
    bool backgroundIs(const ChallengeGame& game, const char* file) const
    {
        // Compares textures by identity: the cache hands out the same texture for a file that is
        // already loaded, so equal pointers mean the same picture.
        return game.getBgSprite()->getTexture() == engine::TextureCache::getInstance().addImage(file);
    }
};

TEST_F(ChallengeGameTest, SpeedGainsElevenPixelsPerUnpausedSecond)
{
    ChallengeGame* game = startChallenge();
    ASSERT_NE(game, nullptr) << driver.logs().text();
    EXPECT_EQ(game->getSongStage(), 0);
    // Song 1 is the first entry of the stage table, so the run takes its opening speed from that
    // song.
    const float start = startSpeed(1);
    EXPECT_FLOAT_EQ(game->getSpeed(), start) << "from the first stage song's tempo";
    EXPECT_FALSE(game->getFunctionLayer()->getRootNode()->getChildByName("barbg")->isVisible());
    driver.stepSeconds(2.0f);
    EXPECT_FLOAT_EQ(game->getSpeed(), start) << "no gain before START";

    playNextTile(*game);
    const float started = game->getSpeed();
    driver.stepSeconds(1.0f);
    EXPECT_NEAR(game->getSpeed() - started, 11.0f, 0.2f);
    char shown[16];
    // The HUD shows tiles per second, which is pixels per second divided by the 320 of one tile.
    // The text is built from the current speed, so the check holds whatever the exact gain was.
    std::snprintf(shown, sizeof shown, "%.3f", static_cast<double>(game->getSpeed() / 320.0f));
    EXPECT_EQ(shownSpeed(*game), shown);

    game->pauseGame(true);
    const float paused = game->getSpeed();
    driver.stepSeconds(3.0f);
    EXPECT_FLOAT_EQ(game->getSpeed(), paused) << "only unpaused time counts";
    game->pauseGame(false);

    const float before = game->getSpeed();
    driver.step(1, 0.5f);
    // 11 pixels per second gained over the 0.05 s that count give 0.55. The full half second would
    // have given 5.5.
    EXPECT_NEAR(game->getSpeed() - before, 0.55f, 1e-3) << "a long frame counts as 0.05 s";
}

// Calls update() directly with the longest frame that counts in full: 1200 * 0.05 s = 60 s, and 60
// * 11 = 660. Small steps also show that rounding does not add up over a long run.
TEST_F(ChallengeGameTest, SixtySecondsOfPlayAddSixHundredSixtyPixelsPerSecond)
{
    ProbeChallenge* game = startProbe();
    ASSERT_NE(game, nullptr) << driver.logs().text();
    playNextTile(*game);
    const float started = game->getSpeed();
    game->setSpeed(started);
    // The board itself is not played here: only the speed's arithmetic.
    for (int frame = 0; frame < 1200; ++frame) {
        game->update(0.05f);
        // Nobody taps the tiles, so the run is soon over. Lifting the pause on each such frame
        // keeps time counting, which is all this test needs.
        if (game->getIsGameOver()) {
            game->pauseGame(false);
        }
    }
    EXPECT_NEAR(game->getSpeed() - started, 660.0f, 0.1f);
}

// The stage is the number of finished parts divided by three, held at the last table entry: 9
// parts give stage 3, 12 give stage 4, and 15 would give 5 but stay at 4. The picture stops
// changing earlier, at the third one from part 6 on.
TEST_F(ChallengeGameTest, StageSongsChangeEveryThreePartsAndTheLastRepeats)
{
    ProbeChallenge* game = startProbe();
    ASSERT_NE(game, nullptr) << driver.logs().text();
    ASSERT_TRUE(backgroundIs(*game, "main_ui_backgroubd_1_1.png"));
    struct Stage {
        int parts, stage, song;
        const char* background;
    };
    const Stage stages[] = {
        {1, 0, 1, "main_ui_backgroubd_1_1.png"},    {3, 1, 57, "main_ui_backgroubd_1_2.png"},
        {6, 2, 69, "main_ui_backgroubd_1_3.png"},   {9, 3, 63, "main_ui_backgroubd_1_3.png"},
        {12, 4, 125, "main_ui_backgroubd_1_3.png"}, {15, 4, 125, "main_ui_backgroubd_1_3.png"},
    };
    const float speed = game->getSpeed();
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.parts);
        // Finishes parts through the generator's own hook without playing them. The loop goes on
        // from the part count of the previous row, so the rows have to be in rising order.
        while (game->getGroupIndex() < s.parts) {
            game->finishCreateOrganization();
        }
        EXPECT_EQ(game->getSongStage(), s.stage);
        EXPECT_EQ(ChallengeGame::kChallengeSongTable[static_cast<size_t>(s.stage)], s.song);
        // Builds the tile sounds of the expected song's first part separately and compares their
        // number with what the running game has loaded as its first part.
        const auto expected = BaseGame::initTilePianoSoundsCallfunc(
            Manager::getPianoScoreIndividuality(s.song).organizations[0]);
        EXPECT_EQ(game->getTileSounds()[0].size(), expected.size()) << "the stage song's tiles";
        EXPECT_TRUE(backgroundIs(*game, s.background));
        EXPECT_EQ(game->getSpeed(), speed) << "a new song brings notes, not a new speed";
    }
}

TEST_F(ChallengeGameTest, ResultIsTheSpeedInThousandthsOfTilesPerSecond)
{
    ProbeChallenge* game = startProbe();
    ASSERT_NE(game, nullptr) << driver.logs().text();
    // 533.33 / 320 is 1.66666 tiles per second. The HUD rounds it to 1.667, while the stored
    // result multiplies by 1000 and cuts off the rest, which leaves 1666.
    game->setSpeed(533.33f);
    game->getFunctionLayer()->showSpeed(533.33f / 320.0f);
    EXPECT_EQ(shownSpeed(*game), "1.667");
    // Filled with values from an earlier game, so that the zeros checked below prove that the
    // challenge clears these fields and does not merely leave them alone.
    GameOverInfo stale;
    stale.partTiles = {{5, 6, 7}};
    stale.score = 9;
    manager_detail::state().endGameInfo = stale;
    game->goEndGameScene();
    // The second call must leave the same result behind as the first one did.
    game->goEndGameScene();
    const GameOverInfo info = Manager::getEndGameInfo();
    EXPECT_EQ(info.speed, 1666);
    EXPECT_EQ(info.score, 0);
    EXPECT_EQ(info.stars, 0);
    EXPECT_EQ(info.coins, 0);
    EXPECT_EQ(info.groupScore, 0);
    EXPECT_EQ(info.partTiles, (std::array<int, 3>{{0, 0, 0}}));
}

TEST_F(ChallengeGameTest, TheFirstMissEndsTheRunOneSecondLaterWithoutAContinue)
{
    int ended = 0;
    // Replaces the end scene with an empty layer that only counts, so the moment of the switch can
    // be read from the number of openings.
    SceneTable::set(QzSceneManage::END, [&ended]() -> engine::Layer* {
        ++ended;
        return engine::Layer::create();
    });
    Manager::setCoinNumber(1000);
    ChallengeGame* game = startChallenge();
    ASSERT_NE(game, nullptr);
    playNextTile(*game);
    driver.stepSeconds(0.5f);
    // The empty cell beside the lowest tile, in its row.
    const NoteTile& lowest = *game->getNoteTiles().front();
    // Tiles of one row share the same y, so comparing it with the lowest tile's y finds the
    // columns that are taken. The tap then goes into the first column left free.
    bool occupied[4] = {false, false, false, false};
    for (const auto& tile : game->getNoteTiles()) {
        if (tile->getPositionY() == lowest.getPositionY()) {
            occupied[tile->getRowCol().col] = true;
        }
    }
    const int freeColumn = static_cast<int>(std::find(occupied, occupied + 4, false) - occupied);
    // Columns are 180 wide and the tap aims at the middle of one: column 2 gives 2 * 180 + 90 =
    // 450. The height lies 150 above the row's lower edge, well inside a tile of 320.
    driver.tap(engine::Vec2(180.0f * static_cast<float>(freeColumn) + 90.0f, worldBottom(lowest) + 150.0f));
    EXPECT_TRUE(game->getIsGameOver());
    // Copied now, because the game object is destroyed with its scene before the stored result can
    // be compared.
    const float finalSpeed = game->getSpeed();
    driver.stepSeconds(0.9f);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(game->getDialogStack().empty()) << "no continue in the challenge";
    driver.stepSeconds(0.2f); // the game is gone with its scene from here on
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Manager::getCoinNumber(), 1000);
    // The result uses the speed at the moment of the miss, so the second of waiting adds nothing
    // to it.
    EXPECT_EQ(Manager::getEndGameInfo().speed, static_cast<int>(finalSpeed / 320.0f * 1000.0f));
}

TEST_F(ChallengeGameTest, AStageSongWithoutNotesNeitherOpensAnEmptyRunNorEmptiesTheBoard)
{
    engine::FileUtils::getInstance().addSearchPath(driver.writablePath());
    // A score that can be read but has no parts. It lies in the writable folder, which was added
    // to the search path so that the game finds it by its bare name.
    std::ofstream(driver.writablePath() + "/empty_song.txt") << "{\"baseBpm\": 100, \"musics\": []}";
    manager_detail::state().songBasicInfos.at(57).scoreFile = "empty_song.txt";
    ProbeChallenge* game = startProbe();
    ASSERT_NE(game, nullptr) << driver.logs().text();
    // Song 57 is the second stage song. If its empty score were taken over, this count would
    // change at the third part and the generator would have no tiles left to lay.
    const size_t firstSongTiles = game->getTileSounds()[0].size();
    while (game->getGroupIndex() < 3) {
        game->finishCreateOrganization();
    }
    EXPECT_EQ(game->getSongStage(), 1);
    EXPECT_EQ(game->getTileSounds()[0].size(), firstSongTiles) << "the first song plays on";
    EXPECT_TRUE(driver.logs().contains("song 57 has no playable notes")) << driver.logs().text();
    while (game->getGroupIndex() < 6) {
        game->finishCreateOrganization();
    }
    EXPECT_EQ(game->getSongStage(), 2) << "the chain goes on to the next song";

    // Song 1 opens the run, so there is no earlier song to fall back on. Here the start itself has
    // to be refused, with a message to the player.
    manager_detail::state().songBasicInfos.at(1).scoreFile = "empty_song.txt";
    driver.logs().clear();
    Manager::goChallengeGameScene();
    driver.step();
    EXPECT_EQ(driver.screenLayer(), game) << "no run without notes: the screen stays as it was";
    EXPECT_TRUE(driver.logs().contains("song 1 has no playable notes")) << driver.logs().text();
    EXPECT_EQ(gametest::toastsOn(driver.runningScene()),
              std::vector<std::string>{"This game cannot be started."});

    // The refused run is gone; the app going to the background reaches the run still playing.
    ASSERT_FALSE(game->getIsPaused());
    // Creating the refused game must not leave it registered as the current one. If it did, this
    // call would miss the run on screen, which would play on in the background.
    Manager::homeClick();
    EXPECT_TRUE(game->getIsPaused());
    EXPECT_EQ(game->getDialogStack().size(), 1u) << "its pause dialog";
}

} // namespace
