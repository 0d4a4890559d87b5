#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// Local calendar date, in the fields the game reads.
struct LocalDate {
    int year = 70;      // years since 1900
    int month = 0;      // 0..11
    int dayOfMonth = 1; // 1..31
    int dayOfYear = 0;  // 0..365
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Wall clock and local date, replaceable in tests.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 UTC.
    virtual double wallMillis() const = 0;
    virtual LocalDate localDate() const = 0;

    double wallSeconds() const { return wallMillis() / 1000.0; }

    static const Clock& current();
    // Null restores the system clock.
    static void setCurrent(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
public:
    double wallMillis() const override;
    LocalDate localDate() const override;
};

// Converts seconds since 1970 to the local date, as the system clock does.
LocalDate localDateOf(double secondsSinceEpoch);

} // namespace engine
