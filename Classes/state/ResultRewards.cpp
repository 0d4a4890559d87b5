/*
 * Turns a finished game into EXP, decides whether that EXP completes a level, and splits record
 * stars into stars and crowns. The functions keep no state. Both EXP functions compute in float
 * and pass through truncated at the end, so the order of the float operations affects the result.
 */
#include "state/ResultRewards.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace resultrewards {

namespace {

// g / t, or 0 for a part without tiles.
float share(int score, int tiles)
{
    return tiles > 0 ? static_cast<float>(score) / static_cast<float>(tiles) : 0.0f;
}

int truncated(float value)
{
    if (!std::isfinite(value) || value <= 0.0f) {
        return 0;
    }
    // As a float the int maximum rounds up to 2147483648, so anything below it fits and the cast
    // stays defined.
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

} // namespace

int normalExp(int song, const GameOverInfo& info, bool firstThreeStars)
{
    const int n = std::clamp(info.stars, 0, 6);
    // The integer division comes first, so the base rises by 5 every four songs: song 7 gives 1 *
    // 5 + 50 = 55.
    const float base = static_cast<float>(std::max(song, 0) / 4 * 5 + 50);
    const auto& t = info.partTiles;
    float e = firstThreeStars ? 50.0f : 0.0f;
    if (n <= 2) {
        e = e + (base / 3.0f) * static_cast<float>(n);
        // For song 8 the base is 60; one star and 10 of 20 tiles in part 1 give 20 + 20 * 0.5 =
        // 30.
        e = e + (base / 3.0f) * share(info.groupScore, t[static_cast<size_t>(n)]);
    } else if (n <= 5) {
        e = (e + base) + (base / 6.0f) * static_cast<float>(n - 3);
        long long tiles = 0;
        for (int k = 0; k <= n - 3; ++k) {
            tiles += t[static_cast<size_t>(k)];
        }
        const int sum = static_cast<int>(std::clamp<long long>(tiles, 0, std::numeric_limits<int>::max()));
        e = e + (base / 6.0f) * share(info.groupScore, sum);
    } else {
        e = base * 1.5f;
    }
    return truncated(e);
}

int challengeExp(int speed, int bestBefore)
{
    const float first = bestBefore <= 0 ? 50.0f : 0.0f;
    // Without the first-time bonus, speed 7000 gives about 50, and 4000 or less falls to the
    // minimum of 1.
    const float e = first + (static_cast<float>(speed) * 0.016666668f - 66.666664f);
    return std::max(1, truncated(e));
}

LevelStep levelUp(int have, int need, int nextNeed, int exp)
{
    LevelStep step;
    step.exp = std::max(exp, 0);
    have = std::max(have, 0);
    if (static_cast<long long>(have) + step.exp < need) {
        return step;
    }
    step.levelUp = true;
    const long long missing = std::max<long long>(static_cast<long long>(need) - have, 0);
    // With have 90, need 100, nextNeed 60 and exp 50, 10 are missing; of the 40 left over 30 may
    // spill, so the step gives 40.
    const long long spill = std::min<long long>(step.exp - missing, std::max(nextNeed, 0) / 2);
    step.exp = static_cast<int>(std::max<long long>(missing + std::max<long long>(spill, 0), 0));
    return step;
}

void addRecordStars(Totals& totals, int recordStars)
{
    const int n = std::clamp(recordStars, 0, 6);
    // A record of 5 counts as 3 stars and 2 crowns.
    totals.stars += std::min(n, 3);
    totals.crowns += std::max(n - 3, 0);
}

} // namespace resultrewards
