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
        {{"button_click.mp3", "end_get_star.mp3", "x.mp3"}, {"button_click.mp3", "end_get_star.mp3", "x.mp3"}},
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

} // namespace
