#pragma once

#include "engine/base/Clock.h"

namespace engine {

// A clock tests move by hand; the local date follows the wall time.
class FakeClock : public Clock {
public:
    explicit FakeClock(double wallMillis = 1798761600000.0) : millis_(wallMillis) {} // 2027-01-01 UTC

    double wallMillis() const override { return millis_; }
    LocalDate localDate() const override { return localDateOf(millis_ / 1000.0); }

    void setWallMillis(double millis) { millis_ = millis; }
    void advanceSeconds(double seconds) { millis_ += seconds * 1000.0; }

private:
    double millis_;
};

} // namespace engine
