#pragma once

#include <memory>
#include <string>

namespace engine {

// Plays short sound effects. A missing or undecodable file plays nothing and
// returns kNothingPlayed; nothing here ever fails loudly. Ids of effects that
// ended, were stopped or never existed are ignored by stop(). Main thread only.
class AudioPlayer {
public:
    using EffectId = unsigned;
    static constexpr EffectId kNothingPlayed = 0;

    virtual ~AudioPlayer() = default;

    // pitch 1 is the recorded pitch, pan -1 left .. 0 centre .. 1 right,
    // gain 0 silent .. 1 full. A looping effect plays until stopped.
    virtual EffectId play(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                          float gain = 1.0f) = 0;
    virtual void stop(EffectId id) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // Decodes the file ahead so that a later play starts without delay.
    virtual void preload(const std::string& file) = 0;

    // The player the game uses; a silent one until a backend sets its own.
    static AudioPlayer& current();
    // Null restores the silent player.
    static void setCurrent(std::shared_ptr<AudioPlayer> player);
};

} // namespace engine
