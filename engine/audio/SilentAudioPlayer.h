#pragma once

#include "engine/audio/AudioPlayer.h"

namespace engine {

// The player for a machine without sound: every play plays nothing.
class SilentAudioPlayer : public AudioPlayer {
public:
    EffectId play(const std::string&, bool, float, float, float) override { return kNothingPlayed; }
    void stop(EffectId) override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void preload(const std::string&) override {}
};

} // namespace engine
