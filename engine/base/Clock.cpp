/*
 * Holds the process-wide clock behind a mutex and implements the system one. The clock is created
 * on first use, and local dates are derived from its wall time through the C library.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace engine {

namespace {
std::mutex clockMutex;
std::shared_ptr<Clock>& currentClock()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
} // namespace

const Clock& Clock::current()
{
    std::lock_guard<std::mutex> lock(clockMutex);
    return *currentClock();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex);
    // The pointer is never left null, so current() can dereference it without a check.
    currentClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

double SystemClock::wallMillis() const
{
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

LocalDate SystemClock::localDate() const
{
    return localDateOf(wallSeconds());
}

LocalDate localDateOf(double secondsSinceEpoch)
{
    // The cast drops the fraction: 12.9 becomes second 12.
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm parts{};
    localtime_r(&t, &parts);
    LocalDate date;
    // The fields keep the C library's offsets: 2024 is stored as 124 and January as 0.
    date.year = parts.tm_year;
    date.month = parts.tm_mon;
    date.dayOfMonth = parts.tm_mday;
    date.dayOfYear = parts.tm_yday;
    date.hour = parts.tm_hour;
    date.minute = parts.tm_min;
    date.second = parts.tm_sec;
    return date;
}

} // namespace engine
