#pragma once

#include "engine/audio/AudioPlayer.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

// Effects on SDL_mixer. The device is opened with a small buffer so a note
// starts within a frame plus one buffer of its trigger. Every file is
// decoded once (by its path through FileUtils) and kept; a pitch other than
// 1 is a resampled copy, also kept. Ids count up from 1 and stay unique: an
// id names one playback, so stopping an id whose sound ended and whose
// channel now plays another sound leaves that sound alone. When every
// channel is busy the oldest non-looping effect gives way.
class SdlAudioPlayer : public AudioPlayer {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kBufferFrames = 256;
    static constexpr int kChannels = 32;

    // Null (logged) when no audio device can be opened.
    static std::shared_ptr<SdlAudioPlayer> open();
    ~SdlAudioPlayer() override;
    SdlAudioPlayer(const SdlAudioPlayer&) = delete;
    SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

    EffectId play(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                  float gain = 1.0f) override;
    void stop(EffectId id) override;
    void pauseAll() override;
    void resumeAll() override;
    void preload(const std::string& file) override;

    // The mixer channel an id plays on, or -1 once it no longer plays.
    int channelOf(EffectId id) const;
    bool isPlaying(EffectId id) const { return channelOf(id) >= 0; }
    // Files decoded so far (those that failed to decode not counted).
    size_t decodedCount() const;
    // Called with the file and the (idle) channel just before a sound starts
    // there, so a measuring tool can put a mixer effect on the channel
    // that sees the sound's first samples. Empty: nothing is called.
    using StartHook = std::function<void(const std::string& file, int channel)>;
    void setStartHook(StartHook hook) { startHook_ = std::move(hook); }

    // The device as opened.
    int deviceFrequency() const { return frequency_; }
    int deviceChannels() const { return outputChannels_; }
    int bufferFrames() const { return kBufferFrames; }

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
    struct Resampled {
        std::vector<Uint8> samples;
        ChunkPtr chunk;
    };
    struct ChannelUse {
        EffectId id = kNothingPlayed;
        uint64_t started = 0;
        bool loop = false;
    };

    SdlAudioPlayer() = default;
    bool openDevice();
    // The decoded chunk for a file name (decoding it now if needed); null
    // when it is missing or undecodable, logged once per name.
    Mix_Chunk* chunkFor(const std::string& file);
    Mix_Chunk* pitchedChunk(const std::string& path, Mix_Chunk* original, float pitch);
    int freeChannel();

    bool opened_ = false;
    int frequency_ = kSampleRate;
    Uint16 format_ = AUDIO_S16SYS;
    int outputChannels_ = 2;
    std::map<std::string, ChunkPtr> chunks_; // by resolved path
    std::map<std::pair<std::string, int>, Resampled> pitched_;
    std::set<std::string> reported_;
    std::vector<ChannelUse> channels_;
    StartHook startHook_;
    EffectId nextId_ = 1;
    uint64_t startCounter_ = 0;
};

} // namespace engine
