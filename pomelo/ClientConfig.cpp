/*
 * Computes the back-off waits of the network loop.
 */
#include "pomelo/ClientConfig.h"

#include <algorithm>

namespace pomelo {

std::chrono::milliseconds reconnectDelayFor(const ClientConfig& config, int attempt)
{
    auto delay = std::max(config.reconnectDelay, std::chrono::milliseconds(0));
    const auto cap = std::max(config.reconnectDelayMax, delay);
    if (config.reconnectExponential) {
        // With 2000 ms doubling up to 30000 ms, attempts 1 to 5 wait 2, 4, 8, 16 and 30 s.
        for (int i = 1; i < attempt && delay < cap; ++i) {
            delay *= 2;
        }
    }
    return std::min(delay, cap);
}

} // namespace pomelo
