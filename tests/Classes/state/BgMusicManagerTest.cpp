/*
 * Checks the background music that plays a song's score as timed notes on a host layer. The
 * manager is a singleton that runs its chain of notes as an action on that layer, so the fixture
 * puts a layer into a running scene and steps the driver to let time pass. The tests then read the
 * recorded sounds by frame and file, along with the manager's own state. They cover timing,
 * looping, pausing, restarting and songs that cannot be played.
 */
#include "state/BgMusicManager.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/UserDefault.h"
#include "state/Manager.h"
#include "support/GameTest.h"

#include <cmath>

namespace {

using gametest::GameTest;

struct BgMusicManagerTest : GameTest {
    engine::Layer* host = nullptr;
    void SetUp() override
    {
        GameTest::SetUp();
        // The language is stored before initGameData, so the tables are loaded with it already
        // settled.
        engine::UserDefault::getInstance().setInt("__current__language__key__", 3);
        Manager::initGameData();
        engine::Scene* scene = engine::Scene::create();
        host = engine::Layer::create();
        scene->addChild(host);
        driver.runScene(scene);
    }
    void TearDown() override
    {
        // The manager outlives the test, so its music is stopped while the host layer still
        // exists.
        BgMusicManager::getInstance()->stopBgMusic();
        GameTest::TearDown();
    }
    // (frame, file) of every note played so far.
    std::vector<std::pair<uint64_t, std::string>> notes() const
    {
        std::vector<std::pair<uint64_t, std::string>> result;
        // The cast lets this const helper reach the driver's sound record, which it just reads.
        for (const auto& play : const_cast<BgMusicManagerTest*>(this)->driver.sounds().plays()) {
            result.emplace_back(play.frame, play.file);
        }
        return result;
    }
};

// song_a: 120 bpm, tileBeats 1, part 1 baseBeats 2 -> 0.25 s per beat.
// Melody c1 (2 beats) d1 (1) e1 (0.5) f1 (0.5): tiles c1 | d1 | e1 | f1.
TEST_F(BgMusicManagerTest, NotesSoundAtTheirBeatTimesThroughTheQueueAtLowGain)
{
    BgMusicManager::getInstance()->playBgMusic(host, 0, false);
    // Part 1 has 4 beats of 0.25 s, so its four melody notes have started after 1 s, and 1.3 s
    // leaves some room.
    driver.stepSeconds(1.3f);
    const auto played = notes();
    ASSERT_GE(played.size(), 4u);
    EXPECT_EQ(played[0].second, "c1.mp3");
    EXPECT_EQ(played[1].second, "C-1.mp3");
    // d1 starts after c1's two beats (0.5 s = 30 frames), with the chord E-1 G-1.
    auto frameOf = [&](const std::string& file) {
        for (const auto& [frame, name] : played) {
            if (name == file) {
                // Frames are unsigned. As a signed number the difference of two frames can go
                // below zero instead of wrapping, and -1 can stand for a file that was not played.
                return static_cast<long>(frame);
            }
        }
        return -1L;
    };
    EXPECT_NEAR(frameOf("d1.mp3") - frameOf("c1.mp3"), 30, 1);
    EXPECT_EQ(frameOf("E-1.mp3"), frameOf("d1.mp3")) << "the chord sounds with the melody";
    // d1 lasts one beat, 0.25 s or 15 frames at 60 a second. One frame of tolerance allows for a
    // beat that falls between two frames.
    EXPECT_NEAR(frameOf("e1.mp3") - frameOf("d1.mp3"), 15, 1);
    for (const auto& play : driver.sounds().plays()) {
        EXPECT_FLOAT_EQ(play.gain, 0.4f);
    }
}

TEST_F(BgMusicManagerTest, WithoutLoopItStopsAfterTheThirdPartAndForgetsTheSong)
{
    BgMusicManager* music = BgMusicManager::getInstance();
    music->playBgMusic(host, 0, false);
    driver.stepSeconds(4.0f); // part 1 lasts 1 s, parts 2 and 3 0.5 s each
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->getSong(), -1);
    EXPECT_GE(driver.sounds().playCount("a1.mp3"), 1u);
}

TEST_F(BgMusicManagerTest, WithLoopTheFirstPartFollowsTheLast)
{
    BgMusicManager* music = BgMusicManager::getInstance();
    music->playBgMusic(host, 0, true);
    // The three parts take 1 + 0.5 + 0.5 = 2 s, so at 2.2 s the first part has begun again and c1
    // has sounded twice.
    driver.stepSeconds(2.2f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(driver.sounds().playCount("c1.mp3"), 2u);
}

TEST_F(BgMusicManagerTest, PauseHoldsTheChainAndResumeGoesOn)
{
    BgMusicManager* music = BgMusicManager::getInstance();
    music->playBgMusic(host, 0, false);
    // 0.2 s lies inside c1, before d1 is due at 0.5 s.
    driver.stepSeconds(0.2f);
    music->pauseBgMusic();
    const size_t before = driver.sounds().plays().size();
    driver.stepSeconds(3.0f);
    EXPECT_EQ(driver.sounds().plays().size(), before);
    // A paused song still counts as playing; isPlaying turns false when the song stops, not when
    // it is held.
    EXPECT_TRUE(music->isPlaying());
    music->resumeBgMusic();
    // The 0.2 s before the pause and these 0.4 s make 0.6 s of music, just past d1. The 3 s in
    // between must not count.
    driver.stepSeconds(0.4f);
    EXPECT_EQ(driver.sounds().playCount("d1.mp3"), 1u);
}

TEST_F(BgMusicManagerTest, PlayingAgainRestartsAndAnotherSongReplacesTheChain)
{
    BgMusicManager* music = BgMusicManager::getInstance();
    music->playBgMusic(host, 0, true);
    driver.stepSeconds(0.6f); // into d1
    music->playBgMusic(host, 0, true);
    driver.step(2);
    EXPECT_EQ(driver.sounds().playCount("c1.mp3"), 2u) << "from the start again";
    // The chain is found on the host by its tag, which is how a running one can be seen from
    // outside.
    EXPECT_EQ(host->getActionByTag(BgMusicManager::bgMusicActionTag) != nullptr, true);
    // The restarted song reaches its own d1 after 0.5 s, the second in total.
    driver.stepSeconds(0.6f);
    EXPECT_EQ(driver.sounds().playCount("d1.mp3"), 2u) << "one chain, not two";
}

TEST_F(BgMusicManagerTest, PartsWithoutAUsableTempoArePassedOver)
{
    BgMusicManager* music = BgMusicManager::getInstance();
    // Song 3: part 1 has 0 beats per tile, part 3 none given; song 4: tile beats 0.
    music->playBgMusic(host, 3, false);
    driver.stepSeconds(1.5f);
    EXPECT_EQ(driver.sounds().playCount("c1.mp3"), 0u);
    EXPECT_EQ(driver.sounds().playCount("g1.mp3"), 1u) << "part 2 still plays";
    EXPECT_FALSE(music->isPlaying());
    // With the loop on and no part that can play, passing over parts would go round for ever, so
    // the song has to stop within the call.
    music->playBgMusic(host, 4, true);
    EXPECT_FALSE(music->isPlaying()) << "no part has a tempo";
    driver.step(10);
    EXPECT_EQ(driver.sounds().playCount("c1.mp3"), 0u);
}

TEST_F(BgMusicManagerTest, SongsWithoutTempoOrScoreStopAtOnce)
{
    BgMusicManager* music = BgMusicManager::getInstance();
    music->playBgMusic(host, 1, true); // its score file is missing
    EXPECT_FALSE(music->isPlaying());
    music->playBgMusic(nullptr, 0, true);
    EXPECT_FALSE(music->isPlaying());
    // The null host above left nothing running, so both calls must cope without a chain to act on.
    music->pauseBgMusic(); // while stopped: nothing
    music->resumeBgMusic();
    driver.step(10);
    EXPECT_TRUE(driver.sounds().plays().empty());
}

} // namespace
