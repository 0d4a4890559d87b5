/*
 * Draws integers and reals from one shared generator, so every draw advances the sequence that
 * later callers see. Repeatable runs need the same seed and the same order of calls.
 */
#include "engine/base/Random.h"

#include <utility>

namespace engine {

Random& Random::instance()
{
    static Random random;
    return random;
}

void Random::seed(uint64_t value)
{
    generator_.seed(value);
}

int Random::randomInt(int low, int high)
{
    if (low > high) {
        std::swap(low, high);
    }
    std::uniform_int_distribution<int> distribution(low, high);
    return distribution(generator_);
}

double Random::randomReal(double low, double high)
{
    // Unlike randomInt(), reversed bounds are not swapped: (5, 2) gives 5.
    if (low >= high) {
        return low;
    }
    std::uniform_real_distribution<double> distribution(low, high);
    return distribution(generator_);
}

long Random::randomLong()
{
    // Both ends are included, so the largest result is 2^31 - 1.
    std::uniform_int_distribution<long> distribution(0, 0x7fffffffL);
    return distribution(generator_);
}

} // namespace engine
