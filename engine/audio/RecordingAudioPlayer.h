#pragma once

#include "engine/audio/AudioPlayer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Records every call instead of playing, for tests. Each play gets a new id
// (1, 2, 3, ...; never kNothingPlayed), so a test can follow it to its stop.
class RecordingAudioPlayer : public AudioPlayer {
public:
    enum class Call { Play, Stop, PauseAll, ResumeAll, Preload };

    struct Record {
        Call call = Call::Play;
        std::string file; // Play and Preload
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        EffectId id = kNothingPlayed; // handed out by Play, passed to Stop
        uint64_t order = 0;           // 0, 1, 2, ... over all calls
        uint64_t frame = 0;           // the frame set by setFrame when called
    };

    EffectId play(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                  float gain = 1.0f) override;
    void stop(EffectId id) override;
    void pauseAll() override;
    void resumeAll() override;
    void preload(const std::string& file) override;

    // The frame number stamped on the calls that follow (the test driver
    // sets it each frame).
    void setFrame(uint64_t frame) { frame_ = frame; }

    const std::vector<Record>& records() const { return records_; }
    std::vector<Record> plays() const;
    size_t playCount(const std::string& file) const;
    // Forgets the records; ids keep counting up, so none is handed out twice.
    void clear();

private:
    Record& add(Call call);

    std::vector<Record> records_;
    EffectId nextId_ = 1;
    uint64_t frame_ = 0;
    uint64_t nextOrder_ = 0;
};

} // namespace engine
