// The battle game headless on the shipped content, with the server's pushes
// handed in directly: the start, uploads, speed steps, the hand-offs to the
// result and the win overlay. The whole battle against the real server is
// in the integration tests.
#include "GameplayFixture.h"

#include "app/BattleScenes.h"
#include "dialogs/BattleWinDialogLayer.h"
#include "gameplay/BattleGame.h"

#include "engine/ui/Text.h"
#include "state/SceneTable.h"

namespace {

using gametest::GameplayTest;

// Starts real battles but replaces the scenes that follow them with empty layers that count how
// often they are opened. The tests play the server's part by calling the game's push handlers
// directly, then step the clock to see when and how often the result scene is asked for.
class BattleGameTest : public GameplayTest {
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        engine::Log::setStderrEnabled(false);
        registerBattleScenes();
        // Set after registerBattleScenes(), so that these counting stubs are the entries in effect
        // for both ids while the battle scene itself stays the real one.
        for (QzSceneManage id : {QzSceneManage::BATTLE_END, QzSceneManage::MAIN_SCENE}) {
            SceneTable::set(id, [this, id] {
                ++opened[id];
                return engine::Layer::create();
            });
        }
        // The id has to match the one in points(): the game finds the local player's score by
        // comparing ids. startBattle() reads this player back for the room's list.
        PlayerInfo me;
        me.id = "me";
        Manager::setMyPlayerInfo(me);
    }
    void TearDown() override
    {
        // The log switch is not part of the fixture object, so it has to be turned back on here or
        // later tests would run silently.
        engine::Log::setStderrEnabled(true);
        GameplayTest::TearDown();
    }

    // Opens a battle through the Manager as the app does. The step lets the scene change take
    // effect before the screen is read; the result is null when the screen that came up is no
    // BattleGame.
    BattleGame* startBattle(int song = 3)
    {
        BattleGameInfo info;
        info.songIndex = song;
        PlayerInfo me = Manager::getMyPlayerInfo();
        PlayerInfo other;
        other.id = "other";
        info.players = {me, other};
        Manager::goBattleGameScene(info);
        driver.step();
        return dynamic_cast<BattleGame*>(driver.screenLayer());
    }
    // Through the HUD's 3-2-1 to the first frame of play.
    void countDown(BattleGame& game)
    {
        // The limit of 400 frames keeps a countdown that never ends from hanging the test. The
        // loop then simply stops with the state still READY, and the checks that follow in the
        // test fail.
        for (int frame = 0; frame < 400 && game.getState() == GameState::READY; ++frame) {
            driver.step();
        }
    }
    // The local player comes first in the list, so points[0] is "me" and points[1] is "other"
    // wherever a test reads the stored result by index.
    static std::vector<BattlePoint> points(int mine, int other)
    {
        BattlePoint a;
        a.playerId = "me";
        a.point = mine;
        BattlePoint b;
        b.playerId = "other";
        b.point = other;
        return {a, b};
    }
    // Looks at the type of each dialog on the stack, so another dialog, such as an alert, is not
    // taken for a win overlay.
    size_t overlays(BattleGame& game)
    {
        size_t count = 0;
        for (const auto& dialog : game.getDialogStack()) {
            count += dynamic_cast<BattleWinDialogLayer*>(dialog.get()) ? 1 : 0;
        }
        return count;
    }

    // Reading with [] adds a missing id with the value 0, so a scene that was never opened
    // compares equal to 0 without any preparation.
    std::map<QzSceneManage, int> opened;
};

TEST_F(BattleGameTest, TouchWaitsForTheCountdownAndTheFirstUploadGoesOutOnTheFirstFrameOfPlay)
{
    BattleGame* game = startBattle();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->getIsTouchEnabled());
    // The timer starts full at one second and stands still during the countdown. The first frame
    // of play therefore finds an upload due, and the drop to nearly zero is how the test notices
    // it without a server.
    EXPECT_FLOAT_EQ(game->getUploadTimer(), 1.0f);
    driver.stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(game->getUploadTimer(), 1.0f) << "no uploads during the countdown";
    countDown(*game);
    ASSERT_EQ(game->getState(), GameState::PLAYING);
    EXPECT_TRUE(game->getIsTouchEnabled());
    driver.step();
    EXPECT_LT(game->getUploadTimer(), 0.02f) << "uploaded on the first frame of play";

    // A long frame counts 0.05 s for the game and the upload timer alike.
    const float before = game->getUploadTimer();
    const float y = game->getGameNode()->getPositionY();
    driver.step(1, 0.5f);
    EXPECT_NEAR(game->getUploadTimer() - before, 0.05f, 1e-4f);
    // The board scrolls downwards, so the earlier y is the larger one. A 0.5 s frame may move it
    // by only a tenth of what the raw time would give.
    EXPECT_NEAR(y - game->getGameNode()->getPositionY(), game->getSpeed() * 0.05f, 0.5f);

    driver.backKey();
    EXPECT_FALSE(game->getIsPaused()) << "the back key does nothing in a battle";
}

// Both steps are given before any frame runs, so the first ramp has not moved at all when the
// second arrives. With a start of 300 and a step of 10, the first call aims at 310; the second
// jumps to 310 and aims at 310 + 2 * 10 = 330, which is three steps above the start.
TEST_F(BattleGameTest, SpeedStepsApproachTheTargetOverThePart)
{
    BattleGame* game = startBattle();
    ASSERT_NE(game, nullptr);
    const float start = game->getSpeed();
    const SongBasicInfo song = Manager::getSongInfo(3);
    game->onSpeedUp(0, 1.0f);
    EXPECT_FLOAT_EQ(game->getTargetSpeed(), start + song.speedStep);
    EXPECT_GE(game->getAcceleration(), 0.0f);
    game->onSpeedUp(1, 2.0f);
    EXPECT_FLOAT_EQ(game->getSpeed(), start + song.speedStep) << "an unfinished ramp ends at once";
    EXPECT_FLOAT_EQ(game->getTargetSpeed(), start + 3.0f * song.speedStep);
}

TEST_F(BattleGameTest, FinalResultOpensTheOverlayOnceAndTheResultWhenItCloses)
{
    BattleGame* game = startBattle();
    countDown(*game);
    game->onPoint(points(10, 20));
    game->onEnd(points(50, 40));
    // A repeated final result takes the new points into the stored record but must not stack a
    // second overlay, which would ask for the result scene again when it closed.
    game->onEnd(points(60, 40));
    EXPECT_EQ(overlays(*game), 1u);
    EXPECT_FALSE(Manager::getBattleEndInfo().isFail);
    EXPECT_EQ(Manager::getBattleEndInfo().points[0].point, 60)
        << "a later final result still refreshes the record";
    game->onPoint(points(0, 0));
    EXPECT_EQ(Manager::getBattleEndInfo().points[0].point, 60)
        << "a score push after the final result is dropped";
    // The overlay closes by itself, and its closing is what opens the result scene. 2.3 s is just
    // enough for that.
    driver.stepSeconds(2.3f);
    EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 1);
}

TEST_F(BattleGameTest, TheBackKeyClosesTheOverlayAtOnce)
{
    BattleGame* game = startBattle();
    countDown(*game);
    game->onEnd(points(50, 40));
    // The back key skips the overlay's own waiting time. One further step is enough for the result
    // scene to be opened.
    driver.backKey();
    driver.step();
    EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 1);
}

// The wait runs from onFail() and is not restarted by the late final result: 0.5 + 0.9 = 1.4 s is
// still too early, 1.6 s is past the mark. The final result only corrects the stored record and
// opens no overlay, because the switch is already under way.
TEST_F(BattleGameTest, ACalledOffBattleSwitchesAfterOneAndAHalfSecondsEvenWhenTheEndFollows)
{
    BattleGame* game = startBattle();
    countDown(*game);
    game->onFail();
    EXPECT_TRUE(Manager::getBattleEndInfo().isFail);
    driver.stepSeconds(0.5f);
    game->onEnd(points(30, 10));
    EXPECT_EQ(overlays(*game), 0u);
    EXPECT_FALSE(Manager::getBattleEndInfo().isFail) << "the final result came after all";
    driver.stepSeconds(0.9f);
    EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 0);
    driver.stepSeconds(0.2f);
    EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 1);
}

// The 5 s run from the local game over: nothing at 3.0 + 1.9 = 4.9 s, the result at 5.1 s. A score
// push during the wait still counts, so the rival's 25 replaces the 5, while the fail mark stays
// because no final result came.
TEST_F(BattleGameTest, OwnGameOverWaitsFiveSecondsWithTheLatestPoints)
{
    BattleGame* game = startBattle();
    countDown(*game);
    game->onPoint(points(0, 5));
    game->gameOver(false);
    EXPECT_TRUE(Manager::getBattleEndInfo().isFail);
    driver.stepSeconds(3.0f);
    game->onPoint(points(0, 25));
    driver.stepSeconds(1.9f);
    EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 0);
    driver.stepSeconds(0.2f);
    EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 1);
    const BattleEndInfo info = Manager::getBattleEndInfo();
    EXPECT_TRUE(info.isFail);
    ASSERT_EQ(info.points.size(), 2u);
    EXPECT_EQ(info.points[1].point, 25);
}

// Two paths lead to the result here: the 5 s wait after the own game over and the overlay opened
// at 4 s, which closes at about 6.3 s. The wait wins at 5 s, and the check at 6.6 s shows that the
// overlay's closing does not open the scene again.
TEST_F(BattleGameTest, OwnGameOverThenTheEndOpensOneResultOnly)
{
    BattleGame* game = startBattle();
    countDown(*game);
    game->gameOver(false);
    driver.stepSeconds(4.0f);
    game->onEnd(points(10, 30));
    EXPECT_EQ(overlays(*game), 1u);
    driver.stepSeconds(1.1f); // the 5 s mark: the result opens
    EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 1);
    driver.stepSeconds(1.5f); // the overlay closes too, and asks for nothing more
    EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 1);
    EXPECT_FALSE(Manager::getBattleEndInfo().isFail);
}

// After the final result the link no longer matters: the result opens when
// the overlay closes, lost link or not, without the 10 s reconnect guard.
TEST_F(BattleGameTest, TheFinalResultOpensOnTimeWhenTheLinkIsLostAfterIt)
{
    for (QzInternetState lost : {QzInternetState::NO_NETWORK, QzInternetState::SERVER_FAILURE}) {
        SCOPED_TRACE(static_cast<int>(lost));
        // Both rounds share one fixture, so the counts of the first lost-link state have to go
        // before the second battle starts.
        opened.clear();
        BattleGame* game = startBattle();
        ASSERT_NE(game, nullptr);
        countDown(*game);
        game->onEnd(points(50, 40));
        driver.stepSeconds(0.5f);
        game->onConnectionLost(lost);
        EXPECT_EQ(overlays(*game), 1u);
        EXPECT_EQ(game->getDialogStack().size(), 1u) << "no lost-connection alert over the final result";
        driver.stepSeconds(1.6f);
        EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 0);
        driver.stepSeconds(0.2f); // 2.3 s after the overlay opened
        EXPECT_EQ(opened[QzSceneManage::BATTLE_END], 1);
        EXPECT_FALSE(Manager::getBattleEndInfo().isFail);
        // Losing the link before the final result may end in the main scene; after it, the player
        // must only be sent to the result.
        EXPECT_EQ(opened[QzSceneManage::MAIN_SCENE], 0);
    }
}

// The overlay's line follows the final ranking, in the player's language.
TEST_F(BattleGameTest, TheOverlayTellsOnlyTheWinnerThatItWon)
{
    struct Case {
        const char* name;
        int mine;
        int other;
        bool otherFirst; // the order the server lists the points in
        const char* line;
    };
    // Equal points are decided by the order in the server's list, so the two tied cases differ
    // only in who comes first. At zero points nobody has won, even though the local player heads
    // the list.
    const Case cases[] = {
        {"first", 50, 40, false, "Du hast gewonnen, der Gewinn gehört dir!"},
        {"below the top", 1, 38, false, "Kopf hoch, beim nächsten Mal klappt es!"},
        {"tied, received second", 50, 50, true, "Kopf hoch, beim nächsten Mal klappt es!"},
        {"tied, received first", 50, 50, false, "Du hast gewonnen, der Gewinn gehört dir!"},
        {"everyone at zero", 0, 0, false, "Kopf hoch, beim nächsten Mal klappt es!"},
    };
    Manager::setCurrentLanguage(MyLanguageType::GERMAN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleGame* game = startBattle();
        ASSERT_NE(game, nullptr);
        countDown(*game);
        std::vector<BattlePoint> list = points(c.mine, c.other);
        if (c.otherFirst) {
            std::swap(list[0], list[1]);
        }
        game->onEnd(list);
        ASSERT_EQ(overlays(*game), 1u);
        // The overlay is the last dialog on the stack. The text is read from its layout tree, so
        // the check covers what the player sees and not just the stored ranking.
        auto* line = game->getDialogStack().back()->getChildByPath<engine::Text>("root/bar/text");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getString(), c.line);
    }
    // A later final result redraws the line of the open overlay.
    BattleGame* game = startBattle();
    countDown(*game);
    game->onEnd(points(10, 40));
    // The local player goes from last with 10 to first with 90 while the overlay is open, so the
    // line has to change from the consolation to the win.
    game->onEnd(points(90, 40));
    auto* line = game->getDialogStack().back()->getChildByPath<engine::Text>("root/bar/text");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getString(), "Du hast gewonnen, der Gewinn gehört dir!");
    // The language is kept by the Manager and not by this fixture, so it is put back for whatever
    // runs next.
    Manager::setCurrentLanguage(MyLanguageType::ENGLISH);
}

} // namespace
