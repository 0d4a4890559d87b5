/*
 * Checks the current audio player, which the whole program shares, and the recorder that tests can
 * put in its place. The first test swaps the shared player through setCurrent() and sets it back
 * to null before it ends, so that later tests don't play into its recorder. The other two tests
 * call a recorder of their own directly and leave the shared player alone.
 */
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioPlayer.h"

#include <climits>
#include <gtest/gtest.h>
#include <set>

namespace {

using engine::AudioPlayer;
using engine::RecordingAudioPlayer;
using Call = RecordingAudioPlayer::Call;

TEST(AudioPlayerTest, CurrentPlayerIsSilentUntilOneIsSet)
{
    AudioPlayer& silent = AudioPlayer::current();
    EXPECT_EQ(silent.play("button_click.mp3"), AudioPlayer::kNothingPlayed);
    silent.stop(AudioPlayer::kNothingPlayed);
    silent.pauseAll();
    silent.resumeAll();

    auto recorder = std::make_shared<RecordingAudioPlayer>();
    AudioPlayer::setCurrent(recorder);
    EXPECT_EQ(&AudioPlayer::current(), recorder.get());
    AudioPlayer::current().play("a.mp3");
    EXPECT_EQ(recorder->playCount("a.mp3"), 1u);

    // Null brings back a silent player, so current() still has something to refer to. The recorder
    // is kept alive by this test but gets no more calls, which is why its count stays at 1.
    AudioPlayer::setCurrent(nullptr);
    EXPECT_NE(&AudioPlayer::current(), recorder.get());
    EXPECT_EQ(AudioPlayer::current().play("a.mp3"), AudioPlayer::kNothingPlayed);
    EXPECT_EQ(recorder->playCount("a.mp3"), 1u);
}

TEST(AudioPlayerTest, RecorderKeepsEveryCallInOrderWithItsFrame)
{
    RecordingAudioPlayer player;
    AudioPlayer& asPlayer = player;
    asPlayer.preload("c4.mp3");
    player.setFrame(3);
    const auto note = asPlayer.play("c4.mp3", false, 1.0f, 0.0f, 0.4f);
    const auto loop = asPlayer.play("END_SCORE_APPEAR.mp3", true);
    player.setFrame(4);
    asPlayer.pauseAll();
    asPlayer.resumeAll();
    asPlayer.stop(loop);
    asPlayer.stop(UINT_MAX); // what a caller's -1 becomes: harmless

    const auto& r = player.records();
    // One preload, two plays, one pause, one resume and two stops make seven. setFrame() adds no
    // record; it only sets the frame number that later records carry.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].call, Call::Preload);
    EXPECT_EQ(r[0].file, "c4.mp3");
    EXPECT_EQ(r[1].call, Call::Play);
    EXPECT_EQ(r[1].id, note);
    EXPECT_FALSE(r[1].loop);
    EXPECT_EQ(r[1].gain, 0.4f);
    EXPECT_EQ(r[1].pitch, 1.0f);
    EXPECT_EQ(r[1].pan, 0.0f);
    EXPECT_EQ(r[1].frame, 3u);
    EXPECT_TRUE(r[2].loop);
    EXPECT_EQ(r[3].call, Call::PauseAll);
    EXPECT_EQ(r[3].frame, 4u);
    EXPECT_EQ(r[4].call, Call::ResumeAll);
    EXPECT_EQ(r[5].call, Call::Stop);
    EXPECT_EQ(r[5].id, loop);
    EXPECT_EQ(r[6].id, UINT_MAX);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].order, i);
    }
    EXPECT_EQ(player.plays().size(), 2u);
}

TEST(AudioPlayerTest, RecorderIdsAreDistinctAndNeverNothingPlayed)
{
    RecordingAudioPlayer player;
    std::set<AudioPlayer::EffectId> ids;
    for (int i = 0; i < 100; ++i) {
        ids.insert(player.play("same.mp3"));
        // Clearing after the play for i = 50 leaves those for i = 51 to 99, the 49 counted below.
        // The ids must not start again after clear(), or the set would end up with fewer than 100.
        if (i == 50) {
            player.clear();
        }
    }
    EXPECT_EQ(ids.size(), 100u);
    EXPECT_EQ(ids.count(AudioPlayer::kNothingPlayed), 0u);
    EXPECT_EQ(player.playCount("same.mp3"), 49u);
}

} // namespace
