#pragma once

#include "records/PianoScore.h"
#include "state/SinglePianoSound.h"

#include <array>
#include <vector>

// The speed steps of song play: each step raises the target speed by the
// song's step and reaches it evenly over the length of the part that follows.
class SpeedRamp {
public:
    // The beats each part's tiles take, from the cut tile sounds.
    void countPartBeats(const std::array<std::vector<SinglePianoSound>, 3>& tileSounds);
    // One step by `factor` of `speedStep`, ramping over part `partIndex` (any
    // integer, taken modulo 3); a part without length takes the step at once.
    void speedUp(float& speed, int partIndex, float factor, float speedStep,
                 const PianoScoreIndividuality& score);
    // Moves `speed` towards the target over `dt` seconds.
    void advance(float& speed, float dt) const;
    void reset();

    float getTargetSpeed() const { return targetSpeed_; }
    float getAcceleration() const { return acceleration_; }
    const std::array<float, 3>& getPartBeats() const { return partBeats_; }

private:
    std::array<float, 3> partBeats_{{0.0f, 0.0f, 0.0f}};
    float targetSpeed_ = 0.0f;
    float acceleration_ = 0.0f;
};
