/*
 * Runs the intro scene by simulated time and checks its fades, its looping demo and the way its
 * play button leads on. The game data is loaded before a test opens the scene, and the helpers
 * look nodes up in the layout of the running intro, so it has to be on screen first. Tests step to
 * a moment, then read opacities, the button's state, the recorded sounds or the list of opened
 * scenes. The last test registers the gameplay scenes and goes from loading through the intro into
 * the game.
 */
#include "LaunchSceneFixture.h"

#include "app/GameplayScenes.h"
#include "engine/ui/Button.h"
#include "gameplay/Game.h"
#include "scenes/Start.h"

namespace {

using engine::RecordingAudioPlayer;
using launchtest::LaunchSceneTest;

class StartTest : public LaunchSceneTest {
protected:
    void SetUp() override
    {
        LaunchSceneTest::SetUp();
        loadGameData();
    }
    void open() { runScene(QzSceneManage::START); }
    Start* intro() const { return screen<Start>(); }
    engine::Node* node(const std::string& path) const { return layoutOf<Start>().getChildByPath(path); }
    engine::Button* playButton() const { return dynamic_cast<engine::Button*>(node("bg2/playButton")); }
    // Counts all sounds since the start except the button click, so a test compares two counts to
    // see whether the demo went on.
    size_t notesPlayed()
    {
        size_t n = 0;
        for (const auto& record : driver.sounds().plays()) {
            n += record.file != "button_click.mp3" ? 1 : 0;
        }
        return n;
    }
};

TEST_F(StartTest, TextsPanelAndButtonFollowTheirTimeline)
{
    open();
    ASSERT_NE(intro(), nullptr);
    // The moments come in pairs around the start of each fade: hidden at 0.45 s and begun by 0.6
    // s, for example.
    struct Moment {
        float at;
        const char* path;
        bool visible;
    };
    // Seconds since the scene was built, and whether the node has begun to show.
    const Moment timeline[] = {
        {0.45f, "bg1/text1", false}, {0.6f, "bg1/text1", true},   {2.45f, "bg1/text2", false},
        {2.6f, "bg1/text2", true},   {4.45f, "bg1/text3", false}, {4.6f, "bg1/text3", true},
        {9.95f, "bg2", false},       {10.1f, "bg2", true},
    };
    float now = driver.kFrame; // the frame that put the scene on screen
    for (const Moment& m : timeline) {
        // Steps only the difference, as the times count from the building of the scene: 0.6 after
        // 0.45 is a step of 0.15.
        driver.stepSeconds(m.at - now);
        now = m.at;
        EXPECT_EQ(node(m.path)->getOpacity() > 0, m.visible) << m.path << " at " << m.at;
    }
    EXPECT_EQ(node("bg2/diskNode/ring")->getDisplayedOpacity() > 0, true) << "the panel fades in as one";
    EXPECT_FALSE(playButton()->isEnabled());
    // Checks at 10.45 s and 10.55 s, on either side of the 10.5 s at which the button starts to
    // answer.
    driver.stepSeconds(10.45f - now);
    EXPECT_FALSE(playButton()->isEnabled());
    driver.stepSeconds(0.1f);
    EXPECT_TRUE(playButton()->isEnabled());
    EXPECT_FLOAT_EQ(node("bg1/text1")->getOpacity(), 255);
    EXPECT_FLOAT_EQ(node("bg1/text2")->getScale(), 1.0f);
}

TEST_F(StartTest, ThePanelIsHiddenWholeAtFirst)
{
    open();
    // The displayed opacity takes in that of the parents, so a child of the hidden panel reads 0
    // too.
    EXPECT_EQ(node("bg2/diskNode/ring")->getDisplayedOpacity(), 0);
    EXPECT_EQ(node("bg2/playButton")->getDisplayedOpacity(), 0);
}

TEST_F(StartTest, TheDemoPlaysAtFullGainAndLoopsThroughItsParts)
{
    open();
    const auto& parts = shown<Start>().getPartSounds();
    float total = 0.0f;
    for (size_t p = 0; p < 3; ++p) {
        for (const SinglePianoSound& sound : parts[p]) {
            // Each part has its own tempo, so beats turn into seconds part by part: 8 beats at 0.5
            // s would add 4 s. The sum is one full round.
            total += sound.getDelayBeats() * shown<Start>().getSecondsPerBeat()[p];
        }
    }
    ASSERT_GT(total, 0.0f);
    driver.stepSeconds(2.0f);
    const size_t early = notesPlayed();
    EXPECT_GT(early, 0u);
    for (const auto& record : driver.sounds().plays()) {
        EXPECT_FLOAT_EQ(record.gain, 1.0f) << record.file;
    }
    driver.stepSeconds(total + 2.0f); // once round and into the first part again
    const size_t before = notesPlayed();
    driver.stepSeconds(2.0f);
    EXPECT_GT(notesPlayed(), before) << "the demo goes on after its last part";
}

TEST_F(StartTest, WithSoundOffTheDemoIsSilentButTheSceneWorks)
{
    // Set before the scene opens, so that the very first note is covered.
    Manager::setOpenSoundEffect(false);
    open();
    driver.stepSeconds(11.0f);
    EXPECT_EQ(notesPlayed(), 0u);
    EXPECT_TRUE(playButton()->isEnabled());
}

TEST_F(StartTest, PlayStopsTheDemoAndStartsSongOneOnceHalfASecondLater)
{
    open();
    tapNode(playButton());
    EXPECT_TRUE(opened.empty()) << "the button answers only from 10.5 s";
    driver.stepSeconds(11.0f);
    tapNode(playButton());
    EXPECT_EQ(driver.sounds().playCount("button_click.mp3"), 1u);
    EXPECT_FALSE(playButton()->isEnabled());
    // Taken right after the press; the same number after the scene change proves that the demo
    // stopped.
    const size_t notes = notesPlayed();
    tapNode(playButton());
    driver.stepSeconds(0.4f);
    EXPECT_TRUE(opened.empty());
    // 0.4 s and then 0.2 s lie on either side of the half second. The single GAME entry also shows
    // that the second tap did nothing.
    driver.stepSeconds(0.2f);
    EXPECT_EQ(opened, std::vector<QzSceneManage>{QzSceneManage::GAME});
    EXPECT_EQ(Manager::getCurGameSongIndex(), Start::kFirstSong);
    EXPECT_EQ(notesPlayed(), notes) << "no demo note after the press";
}

TEST_F(StartTest, ACancelledPressOnlyRestoresTheButton)
{
    open();
    driver.stepSeconds(11.0f);
    pressNode(playButton());
    driver.stepSeconds(0.1f);
    EXPECT_EQ(playButton()->getOpacity(), 150);
    // Lets go far from the button, which ends the press without a click.
    driver.release(engine::Vec2(20, 20));
    driver.stepSeconds(0.4f);
    EXPECT_EQ(playButton()->getOpacity(), 255);
    driver.backKey(); // the intro has no back action either
    driver.stepSeconds(1.0f);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(playButton()->isEnabled());
}

TEST_F(StartTest, ALeavingLoadingSceneDoesNotTakeTheIntrosSheetAway)
{
    // The intro is built while the loading scene runs; the loading scene
    // frees the loading sheet when it leaves, after that.
    driver.runScene(Loading::createScene());
    // Once the loading scene is gone it has freed its sheet, so the lookup below shows what the
    // intro still has.
    ASSERT_TRUE(stepUntil([&] { return screen<Loading>() == nullptr; }));
    ASSERT_NE(intro(), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("loading_ui_yuan.png"), nullptr);
}

} // namespace

namespace {

TEST_F(StartTest, AColdStartPlaysIntoTheRealGameOfSongOne)
{
    // Has to come before the play button asks for the game scene.
    registerGameplayScenes();
    driver.runScene(Loading::createScene());
    ASSERT_TRUE(stepUntil([&] { return intro() != nullptr; }));
    // Just past the 10.5 s from which the button takes a tap.
    driver.stepSeconds(10.6f);
    tapNode(playButton());
    driver.stepSeconds(0.6f);
    auto* game = screen<Game>();
    ASSERT_NE(game, nullptr) << "song 1's game is running";
    EXPECT_EQ(Manager::getCurGameSongIndex(), Start::kFirstSong);
    EXPECT_EQ(Manager::getGameModel(), GameModel::NORMAL);
}

} // namespace
