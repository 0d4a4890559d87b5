/*
 * Turns each speed step into a constant acceleration spread over one part. countPartBeats() has to
 * run first, since speedUp() derives the part's length from those beats; advance() then adds the
 * gain frame by frame. The current speed belongs to the caller and is passed by reference.
 */
#include "gameplay/SpeedRamp.h"

#include "gameplay/GameBoard.h"

#include <algorithm>
#include <cmath>

namespace {
bool usable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}
} // namespace

void SpeedRamp::countPartBeats(const std::array<std::vector<SinglePianoSound>, 3>& tileSounds)
{
    for (size_t i = 0; i < partBeats_.size(); ++i) {
        float beats = 0.0f;
        for (const SinglePianoSound& sound : tileSounds[i]) {
            beats += sound.getDelayBeats();
        }
        partBeats_[i] = beats;
    }
}

void SpeedRamp::speedUp(float& speed, int partIndex, float factor, float speedStep,
                        const PianoScoreIndividuality& score)
{
    // A target of zero marks the first step, which starts from the current speed; a later one
    // first completes the step before it.
    if (targetSpeed_ <= 0.0f) {
        targetSpeed_ = speed;
    } else {
        speed = targetSpeed_;
    }
    targetSpeed_ += speedStep * factor;
    const size_t part = static_cast<size_t>(((partIndex % 3) + 3) % 3);
    const float baseBeats = score.organizations[part].baseBeats;
    // 64 beats at 0.5 a row are 128 rows or 40960 units; from 1280 to 1380 the mean speed is 1330,
    // so the ramp takes about 30.8 s.
    const double length =
        usable(baseBeats) ? static_cast<double>(partBeats_[part]) / baseBeats * kRowHeight : 0.0;
    const double meanSpeed = (static_cast<double>(targetSpeed_) + speed) * 0.5;
    const double seconds = meanSpeed > 0.0 ? length / meanSpeed : 0.0;
    if (seconds > 0.0) {
        // The whole step's rate, also for a half step: that one lands sooner.
        acceleration_ = static_cast<float>(speedStep / seconds);
    } else {
        // A part without length to ramp over: the new speed holds at once.
        acceleration_ = 0.0f;
        speed = targetSpeed_;
    }
}

void SpeedRamp::advance(float& speed, float dt) const
{
    if (speed < targetSpeed_) {
        speed = std::min(speed + acceleration_ * dt, targetSpeed_);
    }
}

void SpeedRamp::reset()
{
    targetSpeed_ = 0.0f;
    acceleration_ = 0.0f;
}
