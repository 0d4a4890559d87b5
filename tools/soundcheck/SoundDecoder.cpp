/*
 * Turns a sound file into mono 16-bit samples by letting SDL_mixer convert it to the open device's
 * format while loading. If the constructor fails, it keeps the reason and decode reports it on
 * each call.
 */
#include "SoundDecoder.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

namespace soundcheck {

SoundDecoder::SoundDecoder()
{
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("SDL_Init: ") + SDL_GetError();
        return;
    }
    sdlStarted_ = true;
    Mix_Init(MIX_INIT_MP3);
    // No allowed changes: SDL converts every chunk to exactly this format.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        error_ = std::string("Mix_OpenAudioDevice: ") + Mix_GetError();
        return;
    }
    ready_ = true;
}

SoundDecoder::~SoundDecoder()
{
    if (ready_)
        Mix_CloseAudio();
    // Tracked apart from ready_, because opening the device can fail after SDL has started.
    if (sdlStarted_) {
        Mix_Quit();
        SDL_Quit();
    }
}

bool SoundDecoder::decode(const std::string& path, std::vector<std::int16_t>& samples,
                          std::string& reason) const
{
    samples.clear();
    if (!ready_) {
        reason = error_;
        return false;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        reason = Mix_GetError();
        return false;
    }
    // alen counts bytes, so 88200 bytes make 44100 samples, one second.
    samples.resize(chunk->alen / sizeof(std::int16_t));
    if (!samples.empty())
        std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(std::int16_t));
    // The chunk owns its buffer, so it is freed only after the copy.
    Mix_FreeChunk(chunk);
    return true;
}

} // namespace soundcheck
