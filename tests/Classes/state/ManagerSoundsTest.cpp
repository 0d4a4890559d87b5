#include "state/Manager.h"
#include "support/GameTest.h"

namespace {

using gametest::GameTest;

std::vector<std::string> drained()
{
    std::vector<std::string> names;
    for (std::string n = Manager::getWillPlayPianoSound(); !n.empty(); n = Manager::getWillPlayPianoSound()) {
        names.push_back(n);
    }
    return names;
}

TEST_F(GameTest, NoteQueueKeepsTheTwoHighestDistinctNotesInOrder)
{
    using V = std::vector<std::string>;
    const std::vector<std::pair<V, V>> cases = {
        {{"c1.mp3", "e1.mp3", "g1.mp3"}, {"e1.mp3", "g1.mp3"}},
        {{"g1.mp3", "c1.mp3", "e1.mp3"}, {"g1.mp3", "e1.mp3"}},
        {{"c1.mp3", "c1.mp3"}, {"c1.mp3"}},
        {{"c1.mp3", "e1.mp3", "empty.mp3"}, {"c1.mp3", "e1.mp3"}},
        {{"c1.mp3", "empty.mp3"}, {"c1.mp3", "empty.mp3"}},
        {{"button_click.mp3", "end_get_star.mp3", "x.mp3"},
         {"button_click.mp3", "end_get_star.mp3", "x.mp3"}},
        {{"", "A-3.mp3"}, {"A-3.mp3"}},
    };
    for (const auto& [queued, expected] : cases) {
        for (const std::string& name : queued) {
            EXPECT_EQ(Manager::playPianoSoundEffect(name, false, 1, 0, 1), -1);
        }
        EXPECT_EQ(drained(), expected);
    }
}

TEST_F(GameTest, DrainPlaysAtTheGivenGainAndSwitchOffSilencesEverything)
{
    Manager::playPianoSoundEffect("c1.mp3");
    Manager::playPianoSoundEffect("e1.mp3");
    Manager::drainPianoSounds(0.4f);
    ASSERT_EQ(driver.sounds().plays().size(), 2u);
    EXPECT_FLOAT_EQ(driver.sounds().plays()[1].gain, 0.4f);
    EXPECT_EQ(Manager::getWillPlayPianoSound(), "");

    Manager::setOpenSoundEffect(false);
    Manager::playPianoSoundEffect("c1.mp3");
    EXPECT_EQ(Manager::getWillPlayPianoSound(), "");
    EXPECT_EQ(Manager::playSoundEffect(QzSoundEffect::END_GET_STAR), -1);
    Manager::setOpenSoundEffect(true);
    const int id = Manager::playSoundEffect(QzSoundEffect::END_SCORE_APPEAR, true);
    EXPECT_GT(id, 0);
    Manager::stopSoundEffect(static_cast<unsigned>(id));
    EXPECT_EQ(driver.sounds().plays().back().file, "end_score_appear.mp3");
    EXPECT_TRUE(driver.sounds().plays().back().loop);
}

// Steps: a note name queues it, "|" drains between frames, "F" is the
// frame's drain. What each drain starts is written after it in brackets.
std::string playedThrough(const std::vector<std::string>& steps, const engine::RecordingAudioPlayer& sounds)
{
    std::string out;
    for (const std::string& step : steps) {
        const auto before = sounds.plays().size();
        if (step == "|") {
            Manager::drainPianoSoundsBetweenFrames(1.0f);
        } else if (step == "F") {
            Manager::drainPianoSounds(1.0f);
        } else {
            Manager::playPianoSoundEffect(step);
            continue;
        }
        const auto plays = sounds.plays();
        out += step + "[";
        for (size_t i = before; i < plays.size(); ++i) {
            out += (i > before ? " " : "") + plays[i].file.substr(0, plays[i].file.find('.'));
        }
        out += "]";
    }
    return out;
}

TEST_F(GameTest, NotesStartedBetweenFramesCountAgainstTheNextFramesTwo)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        // A chord between frames sounds at once, in order; the frame has nothing left.
        {{"c1.mp3", "e1.mp3", "|", "F"}, "|[c1 e1]F[]"},
        // One note early: the frame starts one more, the rest waits a frame in order.
        {{"c1.mp3", "|", "e1.mp3", "g1.mp3", "F", "F"}, "|[c1]F[e1]F[g1]"},
        // Two early taps: the second waits for the frame after next.
        {{"c1.mp3", "e1.mp3", "|", "g1.mp3", "|", "F", "F"}, "|[c1 e1]|[]F[]F[g1]"},
        // A file started early is not started again in that frame, but is in the next.
        {{"c1.mp3", "|", "c1.mp3", "|", "F", "c1.mp3", "F"}, "|[c1]|[]F[]F[c1]"},
        // Without an early drain the frame's drain is as before: everything queued.
        {{"x.mp3", "y.mp3", "z.mp3", "F"}, "F[x y z]"},
    };
    for (const auto& [steps, expected] : cases) {
        EXPECT_EQ(playedThrough(steps, driver.sounds()), expected);
        Manager::clearPianoSounds();
        driver.sounds().clear();
    }
}

TEST_F(GameTest, ASceneSwitchForgetsNotesStartedBetweenFrames)
{
    Manager::playPianoSoundEffect("c1.mp3");
    Manager::playPianoSoundEffect("e1.mp3");
    Manager::drainPianoSoundsBetweenFrames(1.0f);
    Manager::clearPianoSounds();
    Manager::playPianoSoundEffect("g1.mp3");
    Manager::drainPianoSounds(1.0f);
    EXPECT_EQ(driver.sounds().plays().back().file, "g1.mp3")
        << "the next scene's first frame has its two notes";
}

} // namespace
