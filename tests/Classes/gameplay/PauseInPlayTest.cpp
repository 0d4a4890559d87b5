// The pause dialog over a running game: opened by the HUD's pause button
// and the home key, resumed after its countdown, restarting into a new game
// that still pauses on the home key.
#include "GameplayFixture.h"

#include "dialogs/PauseDialogLayer.h"
#include "gameplay/ChallengeGame.h"
#include "gameplay/FunctionLayer.h"

namespace {

using gametest::GameplayTest;

// Opens the pause dialog over real games and checks what pausing, resuming and restarting do to
// them. Each test enters a game through the scene switch, pauses it by the HUD button, the
// function layer or the home key, then finds the dialog with pauseDialog and presses its panels
// with tapPanel. The results are read from the game's paused flag, its state, its dialog stack and
// the height of its board. Whether the first tile was played before the pause matters: only a
// started game counts down before it resumes.
struct PauseInPlayTest : GameplayTest {
    PauseDialogLayer* pauseDialog(BaseGame& game) const
    {
        // Only the last dialog on the stack is looked at, so the result is null both for an empty
        // stack and when another kind of dialog lies on top.
        return game.getDialogStack().empty()
                   ? nullptr
                   : dynamic_cast<PauseDialogLayer*>(game.getDialogStack().back().get());
    }
    // Returns whether the panel was found, not whether the tap had an effect. A missing dialog
    // gives false instead of a crash, so callers can assert on it directly.
    bool tapPanel(BaseGame& game, const std::string& name)
    {
        PauseDialogLayer* dialog = pauseDialog(game);
        engine::Node* panel = dialog ? dialog->getChildByPath("root/" + name) : nullptr;
        if (panel) {
            driver.tap(engine::HeadlessDriver::worldCentre(*panel));
        }
        return panel != nullptr;
    }
};

TEST_F(PauseInPlayTest, PauseButtonStopsTheBoardUntilTheCountdownEnds)
{
    Game* game = startSong(0);
    ASSERT_NE(game, nullptr);
    // Hitting the first tile takes the game out of READY; without it the dialog would report an
    // unstarted game and resume with no countdown.
    playNextTile(*game);
    driver.step(20);
    ASSERT_TRUE(driver.tapNode("root/functionNode/pauseButton"));
    const PauseDialogLayer* dialog = pauseDialog(*game);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(game->getIsPaused());
    EXPECT_TRUE(dialog->getIsStartGame());

    Manager::homeClick(); // the application goes to the background meanwhile
    driver.step();
    EXPECT_EQ(game->getDialogStack().size(), 1u) << "no second dialog over a paused game";

    // The height is taken before the resume tap, so it serves both checks: equal during the
    // countdown, lower once the board scrolls.
    const float y = game->getGameNode()->getPositionY();
    ASSERT_TRUE(tapPanel(*game, "resumeButton"));
    driver.backKey(); // ignored during the countdown
    driver.stepSeconds(3.0f);
    EXPECT_TRUE(game->getIsPaused());
    EXPECT_FLOAT_EQ(game->getGameNode()->getPositionY(), y) << "nothing moves during the countdown";
    // The two waits bracket the end of the countdown: still paused after 3.0 seconds, running
    // after 3.3.
    driver.stepSeconds(0.3f);
    EXPECT_FALSE(game->getIsPaused());
    EXPECT_TRUE(game->getDialogStack().empty());
    driver.step(5);
    EXPECT_LT(game->getGameNode()->getPositionY(), y) << "the board scrolls again";
}

TEST_F(PauseInPlayTest, PausedBeforeStartResumesIntoTheReadyGame)
{
    Game* game = startSong(0);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(driver.tapNode("root/functionNode/pauseButton"));
    const PauseDialogLayer* dialog = pauseDialog(*game);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->getIsStartGame());
    ASSERT_TRUE(tapPanel(*game, "resumeButton"));
    // No frame is stepped after the tap, so the dialog has to leave the stack while the tap itself
    // is handled.
    EXPECT_TRUE(game->getDialogStack().empty()) << "no countdown before the start";
    EXPECT_FALSE(game->getIsPaused());
    EXPECT_EQ(game->getState(), GameState::READY);
    playNextTile(*game);
    EXPECT_EQ(game->getState(), GameState::PLAYING);
}

TEST_F(PauseInPlayTest, RestartOpensANewGameOfTheSameModeThatTheHomeKeyStillPauses)
{
    struct Case {
        bool challenge;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.challenge);
        if (c.challenge) {
            Manager::goChallengeGameScene();
        } else {
            // A song other than 0 is used so that the index check after the restart can tell a
            // kept song from a fall back to the first one.
            Manager::goGameScene(2);
        }
        driver.step();
        // Both modes go through BaseGame, because runningGame casts to Game and this test must not
        // depend on a challenge being one.
        BaseGame* first = runningBaseGame();
        ASSERT_NE(first, nullptr);
        playNextTile(*first);
        first->getFunctionLayer()->pauseButtonClick(false);
        driver.stepSeconds(0.7f); // the panels have popped in
        ASSERT_TRUE(tapPanel(*first, "restartButton"));
        driver.step();
        BaseGame* second = runningBaseGame();
        ASSERT_NE(second, nullptr);
        // After the restart the first game is compared by address only and must not be used any
        // more, since its scene has been replaced.
        ASSERT_NE(second, first);
        EXPECT_EQ(dynamic_cast<ChallengeGame*>(second) != nullptr, c.challenge);
        if (!c.challenge) {
            EXPECT_EQ(Manager::getCurGameSongIndex(), 2);
        }
        EXPECT_EQ(second->getState(), GameState::READY);

        Manager::homeClick();
        // The home key's pause is checked one frame after the click, as in the first test.
        driver.step();
        ASSERT_NE(pauseDialog(*second), nullptr) << "the new game keeps its home-key listener";
        EXPECT_TRUE(second->getIsPaused());
        ASSERT_TRUE(tapPanel(*second, "resumeButton"));
    }
}

} // namespace
