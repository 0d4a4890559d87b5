/*
 * Measures decoded samples in two independent passes, one for length, peak and late start, one for
 * the click where a loop wraps.
 */
#include "SoundFacts.h"

#include <algorithm>
#include <cmath>

namespace soundcheck {
namespace {

double unit(std::int16_t s)
{
    // -32768 gives exactly -1.0, while 32767 stays just below 1.0.
    return s / 32768.0;
}

} // namespace

SoundFacts measure(const std::vector<std::int16_t>& samples, int rate)
{
    SoundFacts facts;
    facts.frames = samples.size();
    facts.seconds = rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0;
    for (std::int16_t s : samples)
        facts.peak = std::max(facts.peak, std::fabs(unit(s)));
    if (facts.peak > 0.0 && rate > 0) {
        // A peak of 0.5 gives a threshold of 0.005. The search cannot fail, since the peak sample
        // itself passes.
        const double threshold = facts.peak / 100.0;
        auto first = std::find_if(samples.begin(), samples.end(),
                                  [&](std::int16_t s) { return std::fabs(unit(s)) >= threshold; });
        facts.leadMs = 1000.0 * static_cast<double>(first - samples.begin()) / rate;
    }
    return facts;
}

LoopSeam measureSeam(const std::vector<std::int16_t>& samples, int rate)
{
    LoopSeam seam;
    if (samples.size() < 2 || rate <= 0)
        return seam;
    seam.jump = std::fabs(unit(samples.back()) - unit(samples.front()));
    // At 44100 Hz this is 441 samples, or half of a shorter sound, so the two windows never
    // overlap.
    const std::size_t side = std::min<std::size_t>(samples.size() / 2, static_cast<std::size_t>(rate / 100));
    for (std::size_t i = 0; i + 1 < side; ++i) {
        seam.localStep = std::max(seam.localStep, std::fabs(unit(samples[i + 1]) - unit(samples[i])));
        // Walks the last side samples while i walks the first.
        const std::size_t j = samples.size() - side + i;
        seam.localStep = std::max(seam.localStep, std::fabs(unit(samples[j + 1]) - unit(samples[j])));
    }
    // A step below -60 dBFS is inaudible whatever surrounds it.
    seam.clicks = seam.jump > 1.5 * seam.localStep + 0.001;
    return seam;
}

} // namespace soundcheck
