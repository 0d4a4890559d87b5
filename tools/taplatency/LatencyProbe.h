#pragma once

// What both measurements share: per mixer channel, which tap its sound
// belongs to, and the post-mix callback that stamps when the buffer
// holding a tap's first samples goes to the audio device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace latency {

using Clock = std::chrono::steady_clock;

inline int64_t nowNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

constexpr int kMaxChannels = 64;

// Per mixer channel: which tap its current sound belongs to and whether the
// mixer has mixed it yet. Written by the main thread while the channel is
// idle, then by the audio thread.
struct ChannelWatch {
    std::atomic<int> tap{-1};
    std::atomic<bool> mixed{false};
};
inline std::array<ChannelWatch, kMaxChannels> watches;
inline std::vector<std::atomic<int64_t>>* heardAt = nullptr; // per tap, 0 until heard

inline void SDLCALL onChannelMix(int channel, void*, int, void*)
{
    if (channel >= 0 && channel < kMaxChannels) {
        watches[static_cast<size_t>(channel)].mixed.store(true, std::memory_order_release);
    }
}

inline void SDLCALL onChannelDone(int, void*)
{
}

// Runs after every channel was mixed, right before the buffer goes to the device.
inline void SDLCALL onPostMix(void*, Uint8*, int)
{
    const int64_t now = nowNanos();
    for (ChannelWatch& w : watches) {
        if (!w.mixed.exchange(false, std::memory_order_acq_rel)) {
            continue;
        }
        const int tap = w.tap.exchange(-1);
        if (tap >= 0 && heardAt) {
            int64_t expected = 0;
            (*heardAt)[static_cast<size_t>(tap)].compare_exchange_strong(expected, now);
        }
    }
}

inline double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty()) {
        return 0.0;
    }
    const double rank = p / 100.0 * static_cast<double>(sorted.size() - 1);
    const size_t low = static_cast<size_t>(rank);
    const size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (rank - static_cast<double>(low));
}

} // namespace latency

// Runs the measurement through a real game of `song`; returns the exit status.
int runGameTaps(int song, int taps, unsigned seed);
