/*
 * Holds the one audio player that callers share. It begins as a silent player, and setting null
 * installs a new silent one, so current() has an object to return.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/SilentAudioPlayer.h"

namespace engine {

namespace {
std::shared_ptr<AudioPlayer>& currentPlayer()
{
    static std::shared_ptr<AudioPlayer> player = std::make_shared<SilentAudioPlayer>();
    return player;
}
} // namespace

AudioPlayer& AudioPlayer::current()
{
    return *currentPlayer();
}

void AudioPlayer::setCurrent(std::shared_ptr<AudioPlayer> player)
{
    currentPlayer() = player ? std::move(player) : std::make_shared<SilentAudioPlayer>();
}

} // namespace engine
