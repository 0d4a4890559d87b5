/*
 * Plays sound effects through SDL_mixer, with decoded files and resampled copies cached until the
 * player is destroyed. A play call resolves the file to a chunk, swaps in a resampled copy when
 * the pitch differs, claims a channel, sets volume and panning, and starts it. The returned id is
 * recorded for that channel, and stop finds the channel again through it. Playback and preloading
 * do nothing unless the device was opened.
 */
#include "engine/sdl/SdlAudioPlayer.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// At the lower limit a sound lasts about four times as long, at the upper about a quarter.
constexpr float kPitchMin = 0.25f;
constexpr float kPitchMax = 4.0f;

} // namespace

void SdlAudioPlayer::ChunkDeleter::operator()(Mix_Chunk* chunk) const
{
    Mix_FreeChunk(chunk);
}

std::shared_ptr<SdlAudioPlayer> SdlAudioPlayer::open()
{
    std::shared_ptr<SdlAudioPlayer> player(new SdlAudioPlayer());
    if (!player->openDevice()) {
        return nullptr;
    }
    return player;
}

bool SdlAudioPlayer::openDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("SdlAudioPlayer: no audio (%s); effects stay silent", SDL_GetError());
        return false;
    }
    // Not fatal: the other formats can still play, so opening goes on.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        log("SdlAudioPlayer: this SDL_mixer decodes no MP3 (%s); only files holding WAV, Ogg or FLAC data "
            "play",
            Mix_GetError());
    }
    // No changes allowed: SDL converts to 16-bit stereo, which the resampler relies on.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0) {
        log("SdlAudioPlayer: cannot open the audio device (%s); effects stay silent", Mix_GetError());
        // Undoes the steps above in reverse order, since the destructor does nothing for a player
        // that never opened.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    opened_ = true;
    // Reads back what the mixer really uses; pitchedChunk needs the channel count to find frame
    // boundaries.
    Mix_QuerySpec(&frequency_, &format_, &outputChannels_);
    const int channels = Mix_AllocateChannels(kChannels);
    // The index in this vector is the mixer's channel number, so its size follows the number
    // really allocated.
    channels_.assign(static_cast<size_t>(channels), ChannelUse());
    log("SdlAudioPlayer: %s at %d Hz, %d channels out, %d-frame buffer, %d effect channels",
        SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "audio", frequency_, outputChannels_,
        kBufferFrames, channels);
    return true;
}

SdlAudioPlayer::~SdlAudioPlayer()
{
    if (!opened_) {
        return;
    }
    // Playback must stop before the chunks are freed, and these must go before the mixer is
    // closed.
    Mix_HaltChannel(-1);
    pitched_.clear();
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A missing file is looked up again on each call but logged once. The returned chunk stays owned
// by the cache.
Mix_Chunk* SdlAudioPlayer::chunkFor(const std::string& file)
{
    const std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        if (reported_.insert(file).second) {
            log("SdlAudioPlayer: no sound file \"%s\" in the search paths", file.c_str());
        }
        return nullptr;
    }
    auto it = chunks_.find(path);
    if (it != chunks_.end()) {
        return it->second.get(); // null for a file that did not decode
    }
    ChunkPtr chunk(Mix_LoadWAV(path.c_str()));
    if (!chunk) {
        log("SdlAudioPlayer: cannot decode \"%s\": %s", path.c_str(), Mix_GetError());
    }
    Mix_Chunk* result = chunk.get();
    // A null chunk is stored as well, so a file that can't be decoded is tried and logged only
    // once.
    chunks_.emplace(path, std::move(chunk));
    return result;
}

// Copies are cached by pitch in hundredths: 1.2 and 1.204 both give key 120. The step is taken
// from the key, so the copy doesn't depend on which of them came first.
Mix_Chunk* SdlAudioPlayer::pitchedChunk(const std::string& path, Mix_Chunk* original, float pitch)
{
    const int key = static_cast<int>(std::lround(pitch * 100.0f));
    auto it = pitched_.find({path, key});
    if (it != pitched_.end()) {
        return it->second.chunk.get();
    }
    // Linear interpolation over 16-bit frames: playing faster raises the pitch.
    const float step = static_cast<float>(key) / 100.0f;
    const size_t channels = static_cast<size_t>(std::max(outputChannels_, 1));
    const auto* in = reinterpret_cast<const Sint16*>(original->abuf);
    // A frame is one sample for each output channel, so 4 bytes in stereo.
    const size_t inFrames = original->alen / (sizeof(Sint16) * channels);
    // Positions must stay within the last frame: 5 frames at step 2 give 4 / 2 + 1 = 3, read at 0,
    // 2 and 4. The test keeps inFrames - 1 from wrapping around for an empty sound.
    const size_t outFrames =
        inFrames > 1 ? static_cast<size_t>(static_cast<float>(inFrames - 1) / step) + 1 : inFrames;
    Resampled resampled;
    resampled.samples.resize(outFrames * channels * sizeof(Sint16));
    auto* out = reinterpret_cast<Sint16*>(resampled.samples.data());
    for (size_t f = 0; f < outFrames; ++f) {
        const float position = static_cast<float>(f) * step;
        const size_t i0 = std::min(static_cast<size_t>(position), inFrames - 1);
        const size_t i1 = std::min(i0 + 1, inFrames - 1);
        // The fraction between two neighbours: position 1.5 mixes frames 1 and 2 in equal parts.
        const float t = position - static_cast<float>(i0);
        for (size_t c = 0; c < channels; ++c) {
            const float a = in[i0 * channels + c];
            const float b = in[i1 * channels + c];
            out[f * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
        }
    }
    // SDL_mixer doesn't copy these samples, so they are kept together with the chunk for as long
    // as it may play.
    resampled.chunk.reset(
        Mix_QuickLoad_RAW(resampled.samples.data(), static_cast<Uint32>(resampled.samples.size())));
    if (!resampled.chunk) {
        // Falls back to the unchanged pitch; nothing is cached, so a later call tries again.
        return original;
    }
    Mix_Chunk* result = resampled.chunk.get();
    pitched_.emplace(std::make_pair(path, key), std::move(resampled));
    return result;
}

// Returns -1 only when every channel is busy with a looping effect. Otherwise the channel is idle
// on return, halted if need be.
int SdlAudioPlayer::freeChannel()
{
    const int count = static_cast<int>(channels_.size());
    for (int i = 0; i < count; ++i) {
        if (!Mix_Playing(i)) {
            return i;
        }
    }
    // Every channel busy: the oldest one-shot makes room (a note that has
    // mostly decayed), never a looping effect.
    int oldest = -1;
    for (int i = 0; i < count; ++i) {
        const ChannelUse& use = channels_[static_cast<size_t>(i)];
        if (!use.loop && (oldest < 0 || use.started < channels_[static_cast<size_t>(oldest)].started)) {
            oldest = i;
        }
    }
    if (oldest >= 0) {
        Mix_HaltChannel(oldest);
    }
    return oldest;
}

AudioPlayer::EffectId SdlAudioPlayer::play(const std::string& file, bool loop, float pitch, float pan,
                                           float gain)
{
    if (!opened_ || file.empty()) {
        return kNothingPlayed;
    }
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) {
        return kNothingPlayed;
    }
    // Anything closer to 1 would come out as key 100, an unchanged copy. A pitch that isn't finite
    // also plays the original.
    if (std::isfinite(pitch) && std::fabs(pitch - 1.0f) >= 0.005f) {
        chunk = pitchedChunk(FileUtils::getInstance().fullPathForFilename(file), chunk,
                             std::clamp(pitch, kPitchMin, kPitchMax));
    }
    const int channel = freeChannel();
    if (channel < 0) {
        return kNothingPlayed;
    }
    // Volume and panning go on while the channel is idle, so the first
    // buffer of the new sound already has them.
    const float safeGain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
    // SDL_mixer volumes go up to 128, so a gain of 0.5 sets 64.
    Mix_Volume(channel, static_cast<int>(std::lround(safeGain * MIX_MAX_VOLUME)));
    const float safePan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    // Panning only lowers the far side: -0.5 gives left 255 and right 128, and 0 leaves both at
    // 255.
    const auto left = static_cast<Uint8>(std::lround(255.0f * (safePan > 0.0f ? 1.0f - safePan : 1.0f)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * (safePan < 0.0f ? 1.0f + safePan : 1.0f)));
    Mix_SetPanning(channel, left, right);
    // Runs before the sound starts, and so also when starting it then fails.
    if (startHook_) {
        startHook_(file, channel);
    }
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("SdlAudioPlayer: cannot play \"%s\": %s", file.c_str(), Mix_GetError());
        return kNothingPlayed;
    }
    // kNothingPlayed marks failure, so the counter must skip it when it wraps around.
    const EffectId id = nextId_++;
    if (nextId_ == kNothingPlayed) {
        nextId_ = 1;
    }
    // Overwrites the channel's former record, so the id of the sound that used it before no longer
    // matches.
    channels_[static_cast<size_t>(channel)] = ChannelUse{id, ++startCounter_, loop};
    return id;
}

// Entries for files that failed to decode are left out, and resampled copies aren't counted.
size_t SdlAudioPlayer::decodedCount() const
{
    return static_cast<size_t>(std::count_if(chunks_.begin(), chunks_.end(),
                                             [](const auto& entry) { return entry.second != nullptr; }));
}

int SdlAudioPlayer::channelOf(EffectId id) const
{
    if (id == kNothingPlayed) {
        return -1;
    }
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].id == id) {
            // The record outlives its sound, so the mixer is asked whether the channel is still in
            // use.
            return Mix_Playing(static_cast<int>(i)) ? static_cast<int>(i) : -1;
        }
    }
    return -1;
}

// An id whose sound has ended, or whose channel was taken over, has no effect.
void SdlAudioPlayer::stop(EffectId id)
{
    const int channel = channelOf(id);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

void SdlAudioPlayer::pauseAll()
{
    if (opened_) {
        // Channel -1 addresses all channels.
        Mix_Pause(-1);
    }
}

void SdlAudioPlayer::resumeAll()
{
    if (opened_) {
        Mix_Resume(-1);
    }
}

// Decodes into the cache so that the first play needn't; copies at other pitches are still made on
// demand.
void SdlAudioPlayer::preload(const std::string& file)
{
    if (opened_ && !file.empty()) {
        chunkFor(file);
    }
}

} // namespace engine
