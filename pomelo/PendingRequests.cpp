/*
 * Tracks requests from acceptance to answer in two groups: a queue of those waiting and a map by
 * id of those sent. The take methods move requests out and drop them from their group, leaving the
 * caller to run the callbacks.
 */
#include "pomelo/PendingRequests.h"

#include <algorithm>

namespace pomelo {

void PendingRequests::addSent(PendingRequest request)
{
    const uint32_t id = request.id;
    // An entry with the same id would be overwritten and its callback lost, so ids must be unique
    // while outstanding.
    sent_[id] = std::move(request);
}

std::deque<PendingRequest> PendingRequests::takeWaiting()
{
    std::deque<PendingRequest> taken;
    // After the swap the member is empty, so the caller can add waiting requests again while
    // walking the taken ones.
    taken.swap(waiting_);
    return taken;
}

std::optional<PendingRequest> PendingRequests::takeSent(uint32_t id)
{
    const auto found = sent_.find(id);
    if (found == sent_.end()) {
        return std::nullopt;
    }
    PendingRequest request = std::move(found->second);
    sent_.erase(found);
    return request;
}

std::vector<PendingRequest> PendingRequests::takeExpired(TimePoint now)
{
    std::vector<PendingRequest> expired;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        // A deadline equal to now counts as expired, so a wait that ends exactly on nextDeadline()
        // finds its request.
        if (it->deadline <= now) {
            expired.push_back(std::move(*it));
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = sent_.begin(); it != sent_.end();) {
        if (it->second.deadline <= now) {
            expired.push_back(std::move(it->second));
            it = sent_.erase(it);
        } else {
            ++it;
        }
    }
    // Merges both groups by id: waiting 7 with sent 4 and 5 comes out as 4, 5, 7.
    std::sort(expired.begin(), expired.end(),
              [](const PendingRequest& a, const PendingRequest& b) { return a.id < b.id; });
    return expired;
}

std::vector<PendingRequest> PendingRequests::takeAll()
{
    std::vector<PendingRequest> all;
    all.reserve(size());
    for (auto& [id, request] : sent_) {
        all.push_back(std::move(request));
    }
    for (auto& request : waiting_) {
        all.push_back(std::move(request));
    }
    // Moved-from entries still count in size() until they are cleared.
    sent_.clear();
    waiting_.clear();
    return all;
}

std::optional<PendingRequests::TimePoint> PendingRequests::nextDeadline() const
{
    std::optional<TimePoint> next;
    for (const auto& request : waiting_) {
        if (!next || request.deadline < *next) {
            next = request.deadline;
        }
    }
    for (const auto& [id, request] : sent_) {
        if (!next || request.deadline < *next) {
            next = request.deadline;
        }
    }
    return next;
}

} // namespace pomelo
