// The rules of normal play over scores written by the test: start speed,
// the speed ramp, Bonus Time, the continue offer, the result, restarts and
// damaged songs.
#include "GameplayFixture.h"
#include "support/DialogTest.h"

#include "dialogs/ContinueGameDialogLayer.h"
#include "dialogs/PauseDialogLayer.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/LoadingBar.h"
#include "gameplay/FunctionLayer.h"

#include <cmath>
#include <fstream>

namespace {

using engine::Vec2;
using gametest::GameplayTest;

// Tests write their own score over song 0, start it with startSong, then step the driver or call
// the game directly. The two scenes a game can leave for are replaced by empty layers, and the END
// one also copies the result, so a test can read how a game finished after its scene has been
// replaced. useScore has to run before startSong, because the expected speeds, tiles and stars all
// follow from what it wrote.
struct GameRulesTest : GameplayTest {
    bool ended = false;
    GameOverInfo result;

    void SetUp() override
    {
        GameplayTest::SetUp();
        // useScore gives song 0 a bare file name, and this search path lets the game find that
        // file in the driver's writable folder.
        engine::FileUtils::getInstance().addSearchPath(driver.writablePath());
        // The entry captures this fixture, so it must not be called once the test object is gone.
        // The flag flips when the END layer is built, which is the moment the timing checks look
        // for.
        SceneTable::set(QzSceneManage::END, [this]() -> engine::Layer* {
            ended = true;
            result = Manager::getEndGameInfo();
            return engine::Layer::create();
        });
        SceneTable::set(QzSceneManage::MAIN_SCENE,
                        []() -> engine::Layer* { return engine::Layer::create(); });
    }

    // Song 0 becomes this score (three parts of "musics" JSON entries) with
    // the given tile beats and speed step.
    void useScore(const std::string& musics, int bpm = 100, float tileBeats = 1.0f, float speedStep = 60.0f)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a game opens it. A later call overwrites the earlier score.
        std::ofstream(driver.writablePath() + "/rules_song.txt")
            << "{\"baseBpm\": " << bpm << ", \"musics\": [" << musics << "]}";
        // A reference into the manager's own table, so the edits change song 0 itself and not a
        // copy; at() throws if the table is empty.
        SongBasicInfo& song = manager_detail::state().songBasicInfos.at(0);
        song.scoreFile = "rules_song.txt";
        song.tileBeats = tileBeats;
        song.speedStep = speedStep;
    }
    static std::string part(int id, const std::string& melody, float baseBeats = 1.0f)
    {
        // std::to_string writes a float with six decimals, so 0.5f becomes 0.500000, which is
        // still a valid JSON number. The melody is pasted in unescaped and so must not contain
        // quotes or backslashes.
        return "{\"id\": " + std::to_string(id) + ", \"baseBeats\": " + std::to_string(baseBeats) +
               ", \"scores\": [\"" + melody + "\", \"\"]}";
    }
    static std::string threeParts(const std::string& melody)
    {
        return part(1, melody) + "," + part(2, melody) + "," + part(3, melody);
    }
    // Misses on the empty cell of the lowest row.
    void missNow(BaseGame& game)
    {
        // front() needs at least one tile on the board, so call this only while a game is showing
        // tiles.
        const NoteTile& lowest = *game.getNoteTiles().front();
        // The next column to the right, wrapping from 3 back to 0. It counts on that cell being
        // free, as it is beside a tile that has its row to itself.
        const int column = (lowest.getRowCol().col + 1) % 4;
        const Vec2 world = lowest.getParent()->convertToWorldSpace(lowest.getPosition());
        // Columns are 180 px wide, so column 2 is tapped at its centre, x = 450. The height comes
        // from the tile's world position, so the tap lands in that tile's row wherever the board
        // has scrolled.
        driver.tap(Vec2(180.0f * static_cast<float>(column) + 90.0f, world.y + 100.0f), 9);
    }
};

TEST_F(GameRulesTest, TheStartSpeedIsOneRowPerTileBeatsAtTheSongsTempo)
{
    struct Case {
        int bpm;
        float tileBeats;
        float speed;
    };
    // A row is 320 px high, so the speed is bpm / 60 / tileBeats * 320: 100 bpm gives 533.33, 120
    // bpm at half a beat a row gives 1280, and 84 bpm gives 448. A tempo of 0 would leave the
    // board standing still and a tileBeats of 0 would divide by zero, so both are expected to give
    // the fallback speed.
    for (const Case& c : {Case{100, 1.0f, 533.33f}, Case{120, 0.5f, 1280.0f}, Case{84, 1.0f, 448.0f},
                          Case{0, 1.0f, Game::kFallbackSpeed}, Case{100, 0.0f, Game::kFallbackSpeed}}) {
        SCOPED_TRACE(c.bpm);
        useScore(threeParts("c1[K],d1[K],e1[K]"), c.bpm, c.tileBeats);
        Game* game = startSong(0);
        ASSERT_NE(game, nullptr) << driver.logs().text();
        EXPECT_NEAR(game->getSpeed(), c.speed, 0.01f);
        EXPECT_TRUE(std::isfinite(game->getSpeed()));
    }
}

TEST_F(GameRulesTest, EachLevelRampsTheSpeedOverItsPartAndANewStepSnapsTheOldOne)
{
    // Part 2 is 8 beats: 2560 px at one beat a row.
    useScore(part(1, "c1[K],d1[K]") + "," + part(2, "c1[J],d1[J],e1[J],f1[J]") + "," + part(3, "c1[K]"), 100,
             1.0f, 60.0f);
    Game* game = startSong(0);
    ASSERT_NE(game, nullptr);
    // The first tile is START; it is played before the speed is read, so the ramp is measured from
    // a game already under way.
    playNextTile(*game);
    const float start = game->getSpeed();
    // The second argument scales the song's speed step: half of 60 raises the target by 30.
    game->onSpeedUp(1, 0.5f); // the first star
    EXPECT_FLOAT_EQ(game->getTargetSpeed(), start + 30.0f);
    // The time to cross part 2 at the mean of the old and new speeds: 2560 / 548.33 is about 4.67
    // s. The expected acceleration is the full step of 60 over that time, about 12.85 px/s per
    // second, so the 30 px/s to gain take about 2.3 s and one second lands between the two speeds.
    const double seconds = 2560.0 / ((start + 30.0 + start) * 0.5);
    EXPECT_NEAR(game->getAcceleration(), 60.0 / seconds, 1e-3);
    driver.stepSeconds(1.0f);
    EXPECT_GT(game->getSpeed(), start);
    EXPECT_LT(game->getSpeed(), start + 30.0f);

    game->onSpeedUp(2, 0.5f); // before the ramp ends: snap to the old target, then ramp on
    EXPECT_FLOAT_EQ(game->getSpeed(), start + 30.0f);
    EXPECT_FLOAT_EQ(game->getTargetSpeed(), start + 60.0f);

    // A part of no length cannot be ramped over: the step holds at once.
    useScore(part(1, "c1[K],d1[K]") + "," + part(2, "") + "," + part(3, "c1[K]"));
    Game* second = startSong(0);
    ASSERT_NE(second, nullptr);
    playNextTile(*second);
    // Dividing by the crossing time of an empty part would give an infinite or undefined
    // acceleration, hence the finite check below.
    second->onSpeedUp(1, 1.0f);
    EXPECT_FLOAT_EQ(second->getSpeed(), second->getTargetSpeed());
    EXPECT_TRUE(std::isfinite(second->getAcceleration()));
}

TEST_F(GameRulesTest, APartWithoutTilesEndsWhenThePartBeforeItIsPlayedThrough)
{
    // The score's second part makes no tile (rests only, or no sound at
    // all): its end waits on the tile that ends the first.
    for (const char* second : {"[\"K\"]", "[\"KL,U\", \"U\"]", "[]"}) {
        SCOPED_TRACE(second);
        useScore(part(1, "c1[K],d1[K],e1[K]") + ",{\"id\": 2, \"baseBeats\": 1, \"scores\": " + second +
                     "}," + part(3, "c1[K],d1[K]"),
                 100, 1.0f, 60.0f);
        Game* game = startSong(0);
        ASSERT_NE(game, nullptr);
        FunctionLayer* hud = game->getFunctionLayer();
        playNextTile(*game);
        const float start = game->getSpeed();
        // Each tile is played when it comes down, so the generator runs well past part 2.
        for (int tile = 1; tile <= 2; ++tile) {
            stepUntilLowestAt(*game, 200.0f);
            playNextTile(*game);
        }
        stepUntilLowestAt(*game, 200.0f);
        // Without this the star checks could pass simply because the generator had not reached
        // part 2 yet.
        ASSERT_GE(game->getGroupIndex(), 2) << "part 2 is generated";
        EXPECT_EQ(hud->getStarNumber(), 0) << "no star before part 1 is played";
        EXPECT_EQ(game->getBarStage(), 1);
        EXPECT_FLOAT_EQ(game->getSpeed(), start);
        // The target is still 0 because no star has set one, which shows that generating the empty
        // part did not start a ramp.
        EXPECT_FLOAT_EQ(game->getTargetSpeed(), 0.0f);

        playNextTile(*game); // the last tile of part 1 ends part 2 as well
        EXPECT_EQ(hud->getStarNumber(), 2);
        EXPECT_EQ(game->getBarStage(), 3);
        // Both stars come from one tap, and each adds half of the 60 step: 533.33 becomes a target
        // of 593.33.
        EXPECT_FLOAT_EQ(game->getTargetSpeed(), start + 60.0f) << "two half steps";
        auto* bar = driver.find<engine::LoadingBar>("root/functionNode/barbg/LoadingBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPercent(), 50.0f) << "the bar stands at the start of part 3";

        // Part 3 holds two tiles, so the second of these taps ends it and brings the third star.
        for (int tile = 4; tile <= 5; ++tile) {
            stepUntilLowestAt(*game, 200.0f);
            playNextTile(*game);
        }
        EXPECT_EQ(hud->getStarNumber(), 3);
        EXPECT_EQ(game->getBarStage(), 4);
    }
}

TEST_F(GameRulesTest, BonusTimeLastsSixSecondsOfUnpausedTimeThenEndlessRushWaitsForTheLastCoin)
{
    useScore(threeParts("c1[K],d1[K]"));
    Game* game = startSong(0);
    ASSERT_NE(game, nullptr);
    // Holds the game so that it stays readable even if its scene is replaced.
    const engine::RefPtr<Game> keep(game);
    autoplay(
        *game, [&] { return game->getState() == GameState::BONUS_TIME; }, 3000);
    ASSERT_EQ(game->getState(), GameState::BONUS_TIME) << "the third star of a song without a record";
    const float speed = game->getSpeed();
    // 3.0 s here and 2.9 s after the pause make 5.9 s of play, just under the six; the 0.2 s step
    // then takes it to 6.1. If the 5 s pause counted, the state would have changed long before.
    driver.stepSeconds(3.0f);
    EXPECT_FALSE(game->getCoinTiles().empty()) << "coin rows fall";
    game->pauseGame(true);
    driver.stepSeconds(5.0f);
    game->pauseGame(false);
    driver.stepSeconds(2.9f);
    EXPECT_EQ(game->getState(), GameState::BONUS_TIME) << "paused time does not count";
    driver.stepSeconds(0.2f);
    EXPECT_NE(game->getState(), GameState::BONUS_TIME);
    EXPECT_FLOAT_EQ(game->getSpeed(), speed);
    // The bound of 600 steps keeps the loop from hanging if a coin never leaves; the check after
    // it then fails instead.
    for (int i = 0; i < 600 && !game->getCoinTiles().empty(); ++i) {
        EXPECT_EQ(game->getState(), GameState::BONUS_ENDING) << "no tiles while coins are left";
        driver.step();
    }
    driver.step(); // the first frame without a coin
    EXPECT_EQ(game->getState(), GameState::ENDLESS_RUSH);
    EXPECT_TRUE(game->getCoinTiles().empty());
}

TEST_F(GameRulesTest, AMissBeforeTheFirstStarEndsTheGameAfterOneSecondWithoutAnOffer)
{
    // Four tiles a part keep the miss, made right after START, well short of the end of part 1 and
    // its star.
    useScore(threeParts("c1[K],d1[K],e1[K],f1[K]"));
    Game* game = startSong(0);
    ASSERT_NE(game, nullptr);
    playNextTile(*game);
    missNow(*game);
    ASSERT_TRUE(game->getIsGameOver());
    // 0.9 s and then 1.1 s after the miss bracket the one second delay from both sides.
    driver.stepSeconds(0.9f);
    EXPECT_FALSE(ended);
    driver.stepSeconds(0.2f);
    EXPECT_TRUE(ended);
    EXPECT_EQ(result.stars, 0);
    EXPECT_EQ(result.score, 1) << "the START tile's point";
}

TEST_F(GameRulesTest, TheResultCountsTheRowsOfEachPartsTiles)
{
    // 2.5 beats count 2, half a beat counts 1, rests nothing.
    useScore(part(1, "c1[K],K,d1[K]") + "," + part(2, "c1[J],d1[L]") + "," + part(3, "c1[J],d1[L]", 0.5f));
    Game* game = startSong(0);
    ASSERT_NE(game, nullptr);
    // Asked for before any tile is played, so the counts describe the score and not the player's
    // progress.
    const GameOverInfo info = game->makeGameOverInfo();
    EXPECT_EQ(info.partTiles[0], 2);
    EXPECT_EQ(info.partTiles[1], 3);
    EXPECT_EQ(info.partTiles[2], 5);
}

TEST_F(GameRulesTest, ARestartFromPauseKeepsTheNewGamesHomeListenerAndBackgrounds)
{
    useScore(threeParts("c1[K],d1[K],e1[K],f1[K]"));
    Game* first = startSong(0);
    ASSERT_NE(first, nullptr);
    Game* second = startSong(0); // what the pause dialog's restart does
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    // The old game leaves while the new one is in use, so its cleanup must not drop textures the
    // new one shares.
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey("main_ui_backgroubd_1_2.png"), nullptr);
    Manager::homeClick();
    driver.step();
    // Exactly one dialog: none would mean the old game's exit had removed the new game's listener.
    ASSERT_EQ(second->getDialogStack().size(), 1u) << "backgrounding pauses the new game";
    EXPECT_NE(dynamic_cast<PauseDialogLayer*>(second->getDialogStack().back().get()), nullptr);
    EXPECT_TRUE(second->getIsPaused());

    SceneTable::set(QzSceneManage::MAIN_SCENE, []() -> engine::Layer* { return engine::Layer::create(); });
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    driver.step();
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey("main_ui_backgroubd_1_2.png"), nullptr)
        << "the last game to leave takes its backgrounds with it";
}

TEST_F(GameRulesTest, ASongOutsideTheTableOrWithoutNotesOpensNoGameLogsOneLineAndSaysSo)
{
    engine::Scene* menu = driver.runningScene();
    // Runs one refused start from a clean log and checks that the scene is the same object as
    // before. It can be called repeatedly because the wait at its end clears the toast; otherwise
    // the next call would find two and fail the exact list comparison.
    const auto refused = [&](int song, const char* logged) {
        SCOPED_TRACE(song);
        driver.logs().clear();
        EXPECT_FALSE(Game::canPlay(song));
        Manager::goGameScene(song);
        driver.step();
        EXPECT_EQ(runningGame(), nullptr);
        EXPECT_EQ(driver.runningScene(), menu) << "the player stays where they were";
        EXPECT_TRUE(driver.logs().contains(logged)) << driver.logs().text();
        EXPECT_EQ(gametest::toastsOn(menu), std::vector<std::string>{"This game cannot be started."});
        driver.stepSeconds(1.5f); // the toast goes
    };
    refused(5000, "song 5000 is not in the song table");
    refused(-1, "song -1 is not in the song table");
    useScore(""); // no parts at all
    refused(0, "has no playable notes");
    useScore("{\"id\": 1, \"baseBeats\": 1, \"scores\": [\"K,U\"]}"); // rests only
    refused(0, "has no playable notes");
    // Points song 0 at a file that does not exist, so an unreadable score is refused like an empty
    // one. The useScore call below sets the name back.
    manager_detail::state().songBasicInfos.at(0).scoreFile = "missing_song.txt";
    refused(0, "has no playable notes");

    // The same song opens once it has notes, so the refusals came from the score and left nothing
    // behind that blocks a later start.
    useScore(threeParts("c1[K]"));
    EXPECT_TRUE(Game::canPlay(0));
    EXPECT_NE(startSong(0), nullptr);
    EXPECT_TRUE(gametest::toastsOn(driver.runningScene()).empty());
}

} // namespace
