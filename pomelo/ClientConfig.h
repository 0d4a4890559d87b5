#pragma once

#include <chrono>
#include <cstddef>

namespace pomelo {

// Settings given once when a client is made. The defaults are the battle
// client's settings; tests shorten the times.
struct ClientConfig {
    std::chrono::milliseconds connectTimeout{30000}; // TCP connect and handshake together
    bool reconnect = true;
    int reconnectMaxAttempts = -1; // -1: no limit
    std::chrono::milliseconds reconnectDelay{2000};
    std::chrono::milliseconds reconnectDelayMax{30000};
    bool reconnectExponential = true;
    size_t maxPackageBody = 1 << 20; // a server announcing more ends the connection
    size_t maxSendBuffer = 4 << 20;  // requests past this are refused, never buffered
};

// Wait before reconnect attempt n (1 for the first after a failure or loss):
// the first delay, doubled per attempt when exponential, capped at the maximum.
std::chrono::milliseconds reconnectDelayFor(const ClientConfig& config, int attempt);

} // namespace pomelo
