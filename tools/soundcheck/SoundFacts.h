#pragma once

#include <cstdint>
#include <vector>

namespace soundcheck {

// What a decoded mono sound looks like, in full-scale units (1.0 = the largest 16-bit sample).
struct SoundFacts {
    std::size_t frames = 0;
    double seconds = 0.0;
    double peak = 0.0;
    // Time until the signal first reaches a hundredth of its peak: how late the sound starts.
    double leadMs = 0.0;
};

// The seam where a looped sound wraps from its last sample to its first.
struct LoopSeam {
    double jump = 0.0;      // |last - first|
    double localStep = 0.0; // largest sample-to-sample step within the ten milliseconds on either side
    bool clicks = false;    // the wrap jumps clearly more than the waveform moves next to it
};

SoundFacts measure(const std::vector<std::int16_t>& samples, int rate);
LoopSeam measureSeam(const std::vector<std::int16_t>& samples, int rate);

} // namespace soundcheck
