// The song preview on the shipped songs: its time arithmetic, the notes it
// queues on the fake clock, seeking with the dot, and giving way to the
// menu music.
#include "dialogs/AuditionDialogLayer.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Text.h"
#include "scenes/BaseFunction.h"
#include "state/BgMusicManager.h"
#include "state/Manager.h"
#include "state/SceneTable.h"
#include "state/SongListOrder.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::HeadlessDriver;
using engine::Vec2;

// Places a Base layer in a running scene and opens previews on it. The dialog pointer does not own
// anything, so it may be used just while the dialog is still held by the layer.
struct AuditionDialogTest : gametest::ShippedGameTest {
    Base* base = nullptr;
    AuditionDialogLayer* dialog = nullptr;
    // Frame of the first sound after opening, the zero point for expected note times; it stays 0
    // when the song is silent.
    uint64_t openFrame = 0;

    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        engine::Scene* scene = engine::Scene::create();
        base = Base::create();
        scene->addChild(base);
        driver.runScene(scene);
    }
    void open(int song)
    {
        // Cleared before the dialog exists, so that the first record read below belongs to this
        // opening. The single step gives the first tile a frame in which to sound.
        driver.sounds().clear();
        dialog = AuditionDialogLayer::create(song);
        ASSERT_NE(dialog, nullptr);
        base->initDialogLayer(dialog);
        driver.step();
        openFrame = driver.sounds().records().empty() ? 0 : driver.sounds().records().front().frame;
    }
    engine::Node* dot() const { return dialog->getChildByPath("root/bg/timeProgressBar/dot"); }
    float barWidth() const
    {
        return dialog->getChildByPath("root/bg/timeProgressBar")->getContentSize().width;
    }
    std::string shownTime() const
    {
        return dialog->getChildByPath<engine::Text>("root/bg/currentTimeText")->getString();
    }
    // True means that the node was found and its centre tapped, not that a button reacted; callers
    // check the effect themselves.
    bool tapInDialog(const std::string& path)
    {
        engine::Node* node = dialog->getChildByPath(path);
        if (!node) {
            return false;
        }
        driver.tap(HeadlessDriver::worldCentre(*node));
        return true;
    }
    size_t notePlays() { return driver.sounds().plays().size(); }
};

TEST_F(AuditionDialogTest, TimesFollowTheTempoTheTileFactorAndTheBaseBeats)
{
    open(0);
    const PianoScoreIndividuality score = Manager::getPianoScoreIndividuality(0);
    // A tile lasts 60 / baseBpm * tileBeats seconds, and a part's beat is that divided by its
    // baseBeats. With a tempo of 120, one tile beat and baseBeats of 0.5, a tile takes 0.5 s and a
    // beat 1 s.
    const float secondsPerTile =
        60.0f / static_cast<float>(score.baseBpm) * Manager::getSongInfo(0).tileBeats;
    float total = 0.0f;
    // Parts can differ in baseBeats, so beats are turned into seconds part by part before they are
    // added to the total.
    for (int part = 0; part < 3; ++part) {
        EXPECT_FLOAT_EQ(dialog->getSecondsPerBeat(part),
                        secondsPerTile / score.organizations[static_cast<size_t>(part)].baseBeats);
        float beats = 0.0f;
        for (const SinglePianoSound& sound : dialog->getTileSounds(part)) {
            beats += sound.getDelayBeats();
        }
        EXPECT_FLOAT_EQ(dialog->getBeatsPerPart(part), beats);
        total += beats * dialog->getSecondsPerBeat(part);
    }
    EXPECT_FLOAT_EQ(dialog->getTotalTime(), total);
    EXPECT_EQ(dialog->getChildByPath<engine::Text>("root/bg/totalTimeText")->getString(),
              AuditionDialogLayer::formatTime(total));

    // Seconds are cut, not rounded: 125.7 is 2 minutes and 5 seconds, and 59.99 stays below the
    // minute. Minutes run past 59 without an hours field, and negative or NaN input shows as zero.
    struct Case {
        float seconds;
        const char* shown;
    } cases[] = {{125.7f, "02:05"},  {0.0f, "00:00"},  {59.99f, "00:59"},
                 {3600.0f, "60:00"}, {-3.0f, "00:00"}, {std::nanf(""), "00:00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AuditionDialogLayer::formatTime(c.seconds), c.shown) << c.seconds;
    }
}

TEST_F(AuditionDialogTest, EachTilesMelodySoundsWhenTheTileBeginsAtFullGain)
{
    open(0);
    const auto& tiles = dialog->getTileSounds(0);
    ASSERT_GE(tiles.size(), 6u);
    float start = 0.0f;
    std::vector<std::pair<uint64_t, std::string>> expected;
    for (size_t tile = 0; tile < 6; ++tile) {
        // A tile starts after the delays of the tiles before it, and the fake clock runs 60 frames
        // a second: a start of 0.5 s is expected 30 frames after openFrame.
        expected.emplace_back(openFrame + static_cast<uint64_t>(std::lround(start * 60.0f)),
                              tiles[tile].meanCells().front().getFileName());
        start += tiles[tile].getDelayBeats() * dialog->getSecondsPerBeat(0);
    }
    // After the loop start is where the seventh tile begins. The extra 0.1 s carries the clock
    // just past it, hence the index 6 below.
    driver.stepSeconds(start + 0.1f);
    const auto plays = driver.sounds().plays();
    for (const auto& [frame, file] : expected) {
        bool found = false;
        for (const auto& play : plays) {
            // One frame of slack on either side absorbs rounding. The lower bound adds 1 to the
            // play's frame instead of subtracting it from the expected one, as an unsigned
            // subtraction would wrap at frame 0.
            if (play.file == file && play.frame + 1 >= frame && play.frame <= frame + 1) {
                found = true;
                EXPECT_FLOAT_EQ(play.gain, 1.0f);
            }
        }
        EXPECT_TRUE(found) << file << " near frame " << frame;
    }
    EXPECT_EQ(dialog->getPlaying().first, 0);
    EXPECT_EQ(dialog->getPlaying().second, 6) << "the seventh tile plays now";
    EXPECT_NEAR(dot()->getPositionX(), barWidth() * start / dialog->getTotalTime(), 1.0f);
}

TEST_F(AuditionDialogTest, HoldingTheDotSilencesItAndReleasingSeeksToTheTileUnderIt)
{
    open(0);
    driver.stepSeconds(0.5f);
    const Vec2 at = HeadlessDriver::worldCentre(*dot());
    const float startX = dot()->getPositionX();
    driver.press(at);
    driver.step();
    // Cleared after the press has had a frame to take hold, so notes from before the hold are not
    // counted against the silence.
    driver.sounds().clear();
    const float total = dialog->getTotalTime();
    const float width = barWidth();
    // Halfway along the bar, in five moves.
    for (int i = 1; i <= 5; ++i) {
        // Each move adds a tenth of the bar's width to the point first pressed, so the finger ends
        // half a bar further right.
        driver.move(at + Vec2(width * 0.5f * static_cast<float>(i) / 5.0f, 0.0f));
        driver.step();
    }
    driver.stepSeconds(1.0f);
    EXPECT_EQ(notePlays(), 0u) << "nothing plays while the dot is held";
    const float heldX = dot()->getPositionX();
    // The dot keeps its offset from where it was grabbed and stops at the bar's end: from 20 on a
    // bar of 400 it goes to 220.
    EXPECT_NEAR(heldX, std::min(width, startX + width * 0.5f), 1.0f) << "the dot follows the finger";
    // While held, the label shows the time under the dot, its share of the bar times the whole
    // length, though playback stands still.
    EXPECT_EQ(shownTime(), AuditionDialogLayer::formatTime(heldX / width * total));

    driver.release(at + Vec2(width * 0.5f, 0.0f));
    driver.step();
    const auto [part, tile] = dialog->getPlaying();
    // The tile playing is the one whose span holds the dropped time, and the
    // dot now stands where that tile begins.
    float partStart = 0.0f;
    for (int earlier = 0; earlier < part; ++earlier) {
        // Beats of different parts have different lengths, so each earlier part is added in
        // seconds.
        partStart += dialog->getBeatsPerPart(earlier) * dialog->getSecondsPerBeat(earlier);
    }
    float tileStart = partStart;
    for (int i = 0; i < tile; ++i) {
        tileStart += dialog->getTileSounds(part)[static_cast<size_t>(i)].getDelayBeats() *
                     dialog->getSecondsPerBeat(part);
    }
    const float tileEnd = tileStart + dialog->getTileSounds(part)[static_cast<size_t>(tile)].getDelayBeats() *
                                          dialog->getSecondsPerBeat(part);
    const float dropped = heldX / width * total;
    // The span includes its start and excludes its end. For tiles starting at 10.0 s and 10.5 s, a
    // drop at 10.3 s picks the first, and the dot moves back to 10.0 s. The 1 ms allowance covers
    // float error when the drop lies on a boundary.
    EXPECT_LE(tileStart, dropped + 1e-3f);
    EXPECT_GT(tileEnd, dropped);
    EXPECT_NEAR(dot()->getPositionX(), tileStart / total * width, 0.5f);
    EXPECT_GT(notePlays(), 0u) << "the tile's notes sound again";
    // The records were cleared during the hold and stayed empty through it, so the first play here
    // comes from the seek.
    EXPECT_EQ(driver.sounds().plays().front().file,
              dialog->getTileSounds(part)[static_cast<size_t>(tile)].meanCells().front().getFileName());
}

TEST_F(AuditionDialogTest, TheSongLoopsAndADotDroppedAtTheEndStartsAgain)
{
    open(0);
    const int lastTile = static_cast<int>(dialog->getTileSounds(2).size()) - 1;
    // Ends the chain started by opening the dialog, so the jump to the last tile is the one thing
    // driving playback.
    dialog->stopAllActions();
    dialog->playSoundFromIndex(2, lastTile);
    EXPECT_GT(dot()->getPositionX(), -1.0f);
    // The length of the last tile plus 0.05 s is just enough to cross the loop point and still be
    // in the first tile.
    driver.stepSeconds(dialog->getTileSounds(2).back().getDelayBeats() * dialog->getSecondsPerBeat(2) +
                       0.05f);
    EXPECT_EQ(dialog->getPlaying(), (std::pair<int, int>{0, 0})) << "after part 2 comes part 0";
    EXPECT_LT(dot()->getPositionX(), barWidth() * 0.05f) << "and the dot starts over";

    // A drop at the very end lies in no tile's span, since the spans exclude their ends; it has to
    // wrap to the first tile instead of indexing past the last.
    dialog->playSoundFromPercent(1.0f);
    EXPECT_EQ(dialog->getPlaying(), (std::pair<int, int>{0, 0}));
    EXPECT_FLOAT_EQ(dot()->getPositionX(), 0.0f);
}

TEST_F(AuditionDialogTest, PlayHandsTheSongOverOnceAndTheMenuMusicComesBackAlone)
{
    BgMusicManager::getInstance()->playBgMusic(base, 3, true);
    driver.stepSeconds(0.5f);
    // The menu music runs as actions on the base layer, so this count is the measure for a single
    // chain; a duplicate would raise it.
    const size_t menuActions = base->getNumberOfRunningActions();
    ASSERT_GT(menuActions, 0u);
    open(0);
    driver.sounds().clear();
    driver.stepSeconds(1.0f);
    for (const auto& play : driver.sounds().plays()) {
        // Gain tells the two sources apart: preview notes sound at 1.0, menu music at kGain.
        EXPECT_FLOAT_EQ(play.gain, 1.0f) << "the paused menu music sounds nothing: " << play.file;
    }
    std::vector<int> handed;
    dialog->unlockCallback = [&](AuditionDialogLayer* from, int song) {
        EXPECT_EQ(from, dialog);
        // Collected in a list so that a second call from one tap would show up as an extra entry.
        handed.push_back(song);
    };
    EXPECT_EQ(dialog->getChildByPath<engine::Text>("root/bg/unlockButton/text")->getString(), "Play");
    ASSERT_TRUE(tapInDialog("root/bg/unlockButton"));
    EXPECT_EQ(handed, (std::vector<int>{0}));
    driver.sounds().clear();
    driver.stepSeconds(2.0f);
    ASSERT_FALSE(driver.sounds().plays().empty()) << "the menu music plays again";
    for (const auto& play : driver.sounds().plays()) {
        EXPECT_FLOAT_EQ(play.gain, BgMusicManager::kGain) << "no preview note beside it: " << play.file;
    }

    // Closing resumes the menu music again: still one chain.
    driver.backKey();
    // The repeated press must not start a second chain of menu music; the action count below would
    // reveal it.
    driver.backKey();
    driver.stepSeconds(1.0f);
    EXPECT_TRUE(base->getDialogStack().empty());
    EXPECT_EQ(base->getNumberOfRunningActions(), menuActions);
    EXPECT_EQ(base->getChildrenCount(), 0u) << "the preview removed itself";
}

TEST_F(AuditionDialogTest, PlayFromTheMenuScenesPreviewStartsTheSong)
{
    int games = 0;
    // Replaces the game scene with an empty layer that counts its creations, so the test sees the
    // switch without running a game.
    SceneTable::set(QzSceneManage::GAME, [&] {
        ++games;
        return engine::Layer::create();
    });
    auto* menu = engine::createRef<BaseFunction>();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(menu);
    driver.runScene(scene);
    menu->showAuditionDialog(7, [] {});
    driver.stepSeconds(0.5f);
    ASSERT_EQ(menu->getDialogStack().size(), 1u);
    // The menu scene created this dialog itself, so the pointer for tapInDialog has to be fetched
    // from its stack.
    dialog = dynamic_cast<AuditionDialogLayer*>(menu->getDialogStack().back().get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(tapInDialog("root/bg/unlockButton"));
    driver.step(2);
    EXPECT_EQ(games, 1);
    // Song 7 differs from the first song, so a lost index would show here.
    EXPECT_EQ(Manager::getCurGameSongIndex(), 7);
    EXPECT_EQ(Manager::getGameModel(), GameModel::NORMAL);
}

TEST_F(AuditionDialogTest, ALockedSongsButtonKeepsItsLayoutTextTranslated)
{
    // Locks every song, and is set before open so that the button is built under it. The reset
    // below gives later tests the default rule back.
    song_list::SetUnlockRule([](int) { return false; });
    open(5);
    EXPECT_EQ(dialog->getChildByPath<engine::Text>("root/bg/unlockButton/text")->getString(), "Unlock");
    song_list::SetUnlockRule(nullptr);
    auto* name = dialog->getChildByPath<engine::Text>("root/bg/nameText");
    EXPECT_EQ(name->getString(),
              std::to_string(Manager::getSongInfo(5).id) + "." + Manager::getSongInfo(5).name);
    // A long name is shrunk by its scale to fit 520 units, with half a unit for rounding: one 650
    // wide needs a scale of 0.8.
    EXPECT_LE(name->getContentSize().width * name->getScaleX(), 520.5f);
}

TEST_F(AuditionDialogTest, ASongWithoutAPlayableScoreOpensSilentAndNeverDividesByZero)
{
    open(500); // past the table: no score, no tempo
    EXPECT_FLOAT_EQ(dialog->getTotalTime(), 0.0f);
    driver.stepSeconds(1.0f);
    EXPECT_EQ(notePlays(), 0u);
    EXPECT_EQ(shownTime(), "00:00");
    // The dot's place is a share of the total time; with a total of 0 a plain division would give
    // NaN.
    EXPECT_TRUE(std::isfinite(dot()->getPositionX()));
    // Half of a zero length names no tile, so the seek must cope with empty parts and leave the
    // dialog able to close.
    dialog->playSoundFromPercent(0.5f);
    EXPECT_TRUE(tapInDialog("root/bg/closeButton"));
    driver.stepSeconds(1.0f);
    EXPECT_TRUE(base->getDialogStack().empty());
}

} // namespace
