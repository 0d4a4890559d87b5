// The SDL_mixer effect player on SDL's dummy audio driver.
#include "SdlTestSupport.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "support/TempDirectory.h"

#include <fstream>

namespace {

// Plays real sound files through the effect player and looks at the outcome both through the
// player's own ids and through SDL_mixer's channels. Each test gets a freshly opened player, so
// decode counts and channels start from nothing. The headless drivers must be chosen before the
// player opens the device, and the search paths cover the piano notes, the music folder and a
// scratch folder for files a test writes itself. The player is released before the search paths
// are cleared.
class SdlAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sdltest::useHeadlessDrivers();
        const std::string res = std::string(ARPENWELL_SOURCE_DIR) + "/res";
        engine::FileUtils::getInstance().setSearchPaths(
            {res + "/pianoSound", res + "/music", scratch.path()});
        player = engine::SdlAudioPlayer::open();
        ASSERT_TRUE(player);
    }
    void TearDown() override
    {
        player.reset();
        engine::FileUtils::getInstance().setSearchPaths({});
    }

    // Counts occurrences of the name in the captured text, so a line that held it twice would
    // count as two.
    size_t linesAbout(const engine::LogCapture& logs, const std::string& name) const
    {
        size_t count = 0;
        const std::string text = logs.text();
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            ++count;
        }
        return count;
    }

    testsupport::TempDirectory scratch;
    std::shared_ptr<engine::SdlAudioPlayer> player;
};

TEST_F(SdlAudioPlayerTest, OpensSmallBufferAndEnoughChannels)
{
    EXPECT_LE(player->bufferFrames(), 512);
    // An argument of -1 asks SDL_mixer for the number of channels without changing it.
    EXPECT_EQ(Mix_AllocateChannels(-1), engine::SdlAudioPlayer::kChannels);
    EXPECT_GE(engine::SdlAudioPlayer::kChannels, 32);
}

TEST_F(SdlAudioPlayerTest, EachFileIsDecodedOnceAndEveryPlayHasItsOwnId)
{
    player->preload("A-3.mp3");
    EXPECT_EQ(player->decodedCount(), 1u);
    const auto first = player->play("A-3.mp3");
    const auto second = player->play("A-3.mp3", false, 1.0f, -0.5f, 0.5f);
    const auto third = player->play("button_click.mp3");
    // Two files have been used by now: the preload and both plays of the note share one decoded
    // sound, and the click adds the second.
    EXPECT_EQ(player->decodedCount(), 2u);
    EXPECT_NE(first, engine::AudioPlayer::kNothingPlayed);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_TRUE(player->isPlaying(first));
    EXPECT_TRUE(player->isPlaying(second));
    EXPECT_NE(player->channelOf(first), player->channelOf(second));
    // A volume of -1 only queries. The second play asked for a gain of 0.5, which is 64 of
    // SDL_mixer's 128, while the first keeps the full 128.
    EXPECT_EQ(Mix_Volume(player->channelOf(second), -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(player->channelOf(first), -1), MIX_MAX_VOLUME);

    player->stop(first);
    EXPECT_FALSE(player->isPlaying(first));
    EXPECT_TRUE(player->isPlaying(second));
}

TEST_F(SdlAudioPlayerTest, StaleIdNeverStopsTheSoundNowOnItsChannel)
{
    const auto old = player->play("A-3.mp3");
    const int channel = player->channelOf(old);
    player->stop(old);
    const auto fresh = player->play("B-3.mp3");
    // The rest of the test means something only if both sounds had the same channel, hence the
    // ASSERT.
    ASSERT_EQ(player->channelOf(fresh), channel) << "the freed channel is reused";
    player->stop(old);
    player->stop(engine::AudioPlayer::kNothingPlayed);
    player->stop(static_cast<engine::AudioPlayer::EffectId>(-1));
    EXPECT_TRUE(player->isPlaying(fresh));
}

TEST_F(SdlAudioPlayerTest, FullMixerGivesTheOldestOneShotsChannelAwayNeverALoop)
{
    const auto loop = player->play("end_score_appear.mp3", true);
    std::vector<engine::AudioPlayer::EffectId> notes;
    // With 32 channels the loop holds one and 31 are left, so 33 notes are two too many. The two
    // oldest notes must give way, and the loop stays although it started before them. This counts
    // on no note ending by itself meanwhile.
    for (int i = 0; i < engine::SdlAudioPlayer::kChannels + 1; ++i) {
        notes.push_back(player->play("c1.mp3"));
        ASSERT_NE(notes.back(), engine::AudioPlayer::kNothingPlayed) << i;
    }
    EXPECT_TRUE(player->isPlaying(loop));
    EXPECT_FALSE(player->isPlaying(notes[0]));
    EXPECT_FALSE(player->isPlaying(notes[1]));
    EXPECT_TRUE(player->isPlaying(notes[2]));
    EXPECT_TRUE(player->isPlaying(notes.back()));
}

TEST_F(SdlAudioPlayerTest, PauseAndResumeAll)
{
    const auto a = player->play("A-3.mp3");
    const auto b = player->play("end_score_appear.mp3", true);
    player->pauseAll();
    EXPECT_TRUE(Mix_Paused(player->channelOf(a)));
    EXPECT_TRUE(Mix_Paused(player->channelOf(b)));
    const auto during = player->play("B-3.mp3");
    EXPECT_NE(player->channelOf(during), player->channelOf(a)) << "a paused channel is not free";
    player->resumeAll();
    EXPECT_FALSE(Mix_Paused(player->channelOf(a)));
    EXPECT_FALSE(Mix_Paused(player->channelOf(b)));
}

TEST_F(SdlAudioPlayerTest, MissingOrBrokenFilePlaysNothingAndLogsOnce)
{
    {
        std::ofstream broken(scratch.file("broken.mp3"), std::ios::binary);
        broken << "this is not audio at all, just some text padding it out to look like a file";
    }
    engine::LogCapture logs;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(player->play("nowhere.mp3"), engine::AudioPlayer::kNothingPlayed);
        EXPECT_EQ(player->play("broken.mp3"), engine::AudioPlayer::kNothingPlayed);
        player->preload("broken.mp3");
    }
    // The missing file was asked for three times and the broken one six, counting the preloads,
    // yet each may be logged once.
    EXPECT_EQ(linesAbout(logs, "nowhere.mp3"), 1u) << logs.text();
    EXPECT_EQ(linesAbout(logs, "broken.mp3"), 1u) << logs.text();
    EXPECT_EQ(player->play(""), engine::AudioPlayer::kNothingPlayed);
    EXPECT_NE(player->play("A-3.mp3"), engine::AudioPlayer::kNothingPlayed) << "others still play";
}

TEST_F(SdlAudioPlayerTest, OtherPitchIsAResampledCopyOfTheRightLength)
{
    // SDL_mixer converts to the format of the open device while loading, so this length in bytes
    // can be compared with that of the playing chunk.
    Mix_Chunk* original =
        Mix_LoadWAV((std::string(ARPENWELL_SOURCE_DIR) + "/res/pianoSound/A-3.mp3").c_str());
    ASSERT_NE(original, nullptr);
    const auto id = player->play("A-3.mp3", false, 2.0f);
    ASSERT_NE(id, engine::AudioPlayer::kNothingPlayed);
    Mix_Chunk* playing = Mix_GetChunk(player->channelOf(id));
    ASSERT_NE(playing, nullptr);
    // Twice the pitch takes half the time: 400000 bytes become about 200000. The 8 bytes of
    // tolerance allow for rounding to whole samples.
    EXPECT_NEAR(static_cast<double>(playing->alen), original->alen / 2.0, 8.0);
    // The resampled copy doesn't count as another decoded file.
    EXPECT_EQ(player->decodedCount(), 1u);
    Mix_FreeChunk(original);
}

} // namespace
