#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundcheck {

// Opens SDL_mixer on a mono 16-bit device (the dummy audio driver is enough) for the decoder's lifetime.
class SoundDecoder {
public:
    static constexpr int kRate = 44100;

    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

    // Decodes a whole file with Mix_LoadWAV; false and a reason when SDL_mixer cannot.
    bool decode(const std::string& path, std::vector<std::int16_t>& samples, std::string& reason) const;

private:
    bool ready_ = false;
    bool sdlStarted_ = false;
    std::string error_;
};

} // namespace soundcheck
