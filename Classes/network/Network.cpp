// The facade's request pattern and the stops; the operations live in
// NetworkLogin.cpp and NetworkUploads.cpp.
#include "network/Network.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace {

// Holds the single facade object and the bookkeeping its operations share. begin marks an
// operation busy under a fresh ticket, isCurrent checks an answer against it, classify turns the
// answer's state into success, retry or failure, and resend or end follows. Because end zeroes the
// ticket, an answer that arrives afterwards matches nothing.
std::unique_ptr<Network>& instanceSlot()
{
    static std::unique_ptr<Network> instance;
    return instance;
}

} // namespace

Network* Network::getInstance()
{
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new Network());
    }
    return slot.get();
}

void Network::destroyInstance()
{
    instanceSlot().reset();
}

Network::Network() : alive_(std::make_shared<bool>(true))
{
}

Network::~Network() = default; // waits still scheduled find their guard gone

// Doubles from one second: retries 1 to 5 wait 1, 2, 4, 8 and 16 seconds; retry 6 reaches 32 in
// the loop and is cut to 30, as are later ones.
float Network::unlimitedRetryWait(int retry)
{
    float wait = 1.0f;
    for (int i = 1; i < retry && wait < 30.0f; ++i) {
        wait *= 2.0f;
    }
    return std::min(wait, 30.0f);
}

// --- the request pattern ---

uint64_t Network::begin(Operation& operation)
{
    // retryCount is left alone, so a caller may set the budget before or after this.
    operation.info.busy = true;
    operation.ticket = ++nextTicket_;
    operation.retries = 0;
    return operation.ticket;
}

void Network::end(Operation& operation)
{
    operation.info.clear();
    operation.ticket = 0;
    operation.retries = 0;
}

bool Network::isCurrent(const Operation& operation, uint64_t ticket)
{
    return ticket != 0 && operation.info.busy && operation.ticket == ticket;
}

Network::Outcome Network::classify(Operation& operation, QzInternetState state)
{
    if (state == QzInternetState::SUCCESS) {
        return Outcome::SUCCESS;
    }
    if (state != QzInternetState::SERVER_FAILURE) {
        return Outcome::FAILURE; // no network: never retried
    }
    int& budget = operation.info.retryCount;
    if (budget == -1) {
        return Outcome::RETRY;
    }
    if (budget > 0) {
        --budget;
        return Outcome::RETRY;
    }
    return Outcome::FAILURE;
}

std::function<void()> Network::guarded(std::function<void()> action)
{
    // Weak on purpose: a shared reference would keep the flag alive, and the test would still pass
    // after destruction.
    std::weak_ptr<bool> alive = alive_;
    return [alive, action = std::move(action)] {
        if (alive.lock()) {
            action();
        }
    };
}

void Network::resend(Operation& operation, const std::string& key, std::function<void()> send)
{
    ++operation.retries;
    if (operation.info.retryCount != -1) {
        // The answer may come back inside this call and end the operation, so callers return right
        // after resend.
        send();
        return;
    }
    // Without a limit, a failing server must not be hammered in a tight loop.
    auto fire = guarded(std::move(send));
    // Ticket and retry number keep the keys of two waits apart.
    engine::Director::getInstance().getScheduler().scheduleOnce(
        [fire](float) { fire(); }, this, unlimitedRetryWait(operation.retries), false,
        key + "#" + std::to_string(operation.ticket) + "#" + std::to_string(operation.retries));
}

void Network::report(BoolCallback callback, bool ok)
{
    if (callback) {
        callback(ok);
    }
}

// --- stops ---

void Network::stopQuickLogin()
{
    quickCallback_ = nullptr;
    end(quick_);
}

void Network::stopThirdLogin()
{
    thirdCallback_ = nullptr;
    ++thirdStops_;
    end(third_);
}

void Network::stopUploadMyInfo()
{
    myInfoCallback_ = nullptr;
    myInfoChanged_ = false;
    end(myInfo_);
}

void Network::stopGetRank()
{
    rankCallback_ = nullptr;
    end(rank_);
    rankRequest_ = RankRequest{0, 0, RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR};
}

void Network::stopUploadSongRecord()
{
    songUploads_.clear();
}

void Network::stopUploadUserVersion()
{
    userVersionCallback_ = nullptr;
    end(userVersion_);
}
