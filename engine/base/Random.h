#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The engine's one random generator. Seed it for repeatable runs.
class Random {
public:
    static Random& instance();

    void seed(uint64_t value);
    // Uniform integer in [low, high], both ends included; low > high swaps.
    int randomInt(int low, int high);
    // Uniform real in [low, high).
    double randomReal(double low, double high);
    // A non-negative value in [0, 2^31), for callers that take a modulus.
    long randomLong();

private:
    std::mt19937_64 generator_{5489u};
};

inline int randomInt(int low, int high)
{
    return Random::instance().randomInt(low, high);
}
inline double randomReal(double low, double high)
{
    return Random::instance().randomReal(low, high);
}

} // namespace engine
