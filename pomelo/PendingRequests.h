#pragma once

#include "pomelo/Client.h"

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace pomelo {

struct PendingRequest {
    uint32_t id = 0;
    std::string route;
    std::string body;
    std::chrono::steady_clock::time_point deadline;
    ResponseCallback callback;
};

// Requests accepted but not yet answered: waiting for the handshake, or sent.
// Each leaves through exactly one take, so it is answered once.
class PendingRequests {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    void addWaiting(PendingRequest request) { waiting_.push_back(std::move(request)); }
    void addSent(PendingRequest request);

    std::deque<PendingRequest> takeWaiting();
    std::optional<PendingRequest> takeSent(uint32_t id);
    std::vector<PendingRequest> takeExpired(TimePoint now);
    std::vector<PendingRequest> takeAll();

    std::optional<TimePoint> nextDeadline() const;
    size_t size() const { return waiting_.size() + sent_.size(); }

private:
    std::deque<PendingRequest> waiting_;
    std::map<uint32_t, PendingRequest> sent_;
};

} // namespace pomelo
