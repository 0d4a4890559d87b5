#include "network/PomeloOnline.h"

#include "state/Manager.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include <utility>

namespace {

engine::RefPtr<PomeloOnline>& instanceSlot()
{
    static engine::RefPtr<PomeloOnline> instance;
    return instance;
}

} // namespace

PomeloOnline* PomeloOnline::getInstance()
{
    auto& slot = instanceSlot();
    if (!slot) {
        slot = engine::createRef<PomeloOnline>(pomelo::ClientConfig());
    }
    return slot.get();
}

void PomeloOnline::destroyInstance()
{
    instanceSlot().reset();
}

bool PomeloOnline::init(const pomelo::ClientConfig& config)
{
    client_ = PomeloClient::createClient(config);
    const int state = client_->getState();
    status_ = state <= 0 ? NO_STATE : state;
    engine::Director::getInstance().getScheduler().scheduleUpdate(this, 0, false,
                                                                  [this](float dt) { update(dt); });
    return true;
}

PomeloOnline::~PomeloOnline()
{
    if (engine::Director::hasInstance()) {
        engine::Director::getInstance().getScheduler().unscheduleUpdate(this);
    }
}

void PomeloOnline::setHostPort(std::string host, int port)
{
    host_ = std::move(host);
    port_ = port;
}

void PomeloOnline::disconnectListener(std::function<void()> callback)
{
    lostCallback_ = std::move(callback);
}

// --- connecting ---

void PomeloOnline::connectGame(StateCallback callback, bool retry)
{
    if (status_ == CONNECTED) {
        if (callback) {
            callback(InternetState::SUCCESS);
        }
        return;
    }
    if (status_ == CONNECTING) {
        // The attempt under way (often the client's own reconnection) answers
        // this caller too; one that never ends is covered by the caller's time-out.
        if (callback) {
            StateCallback earlier = std::move(connectCallback_);
            connectCallback_ = [earlier = std::move(earlier),
                                callback = std::move(callback)](InternetState state) {
                if (earlier) {
                    earlier(state);
                }
                callback(state);
            };
        }
        return;
    }
    stop([this, callback = std::move(callback), retry] { connect(host_, port_, callback, retry); });
}

void PomeloOnline::connect(std::string host, int port, StateCallback callback, bool)
{
    engine::log("PomeloOnlineconnect:%s,%d", host.c_str(), port);
    if (!Manager::isConnectInternet()) {
        if (callback) {
            callback(InternetState::NO_NETWORK);
        }
        return;
    }
    if (client_->connect(host.c_str(), port, nullptr) != 0) {
        if (callback) {
            callback(InternetState::REFUSED);
        }
        return;
    }
    // The client is connecting from now on; a stop in this same frame must end it.
    status_ = CONNECTING;
    connectCallback_ = [callback = std::move(callback)](InternetState state) {
        if (state == InternetState::SUCCESS) {
            engine::log("PomeloOnlineconnectsuccess");
        }
        if (callback) {
            callback(state);
        }
    };
}

void PomeloOnline::stop(std::function<void()> callback)
{
    if (status_ == DISCONNECTED) {
        if (callback) {
            callback();
        }
        return;
    }
    stopCallback_ = [callback = std::move(callback)] {
        if (callback) {
            callback();
        }
    };
    stopping_ = true;
    client_->disconnect(); // already down (kicked, given up): the next frame sees status 1
}

void PomeloOnline::logout(bool clearHostPort, std::function<void()> callback)
{
    if (clearHostPort) {
        host_ = "";
        port_ = -1;
    }
    stop(std::move(callback));
}

// --- the per-frame update ---

void PomeloOnline::update(float dt)
{
    const std::vector<pomelo::EventType> events = client_->update(dt);
    watchConnection(events);
}

void PomeloOnline::watchConnection(const std::vector<pomelo::EventType>& events)
{
    // A connection the game saw up is lost when the client reports its end,
    // even when a new one is up again by now (a drop and a reconnect between
    // two frames), and when the state shows the end before its event came.
    // A disconnect we asked for is no loss.
    bool live = status_ == CONNECTED && !stopping_;
    bool lost = false;
    bool attemptFailed = false;
    for (pomelo::EventType event : events) {
        if (event == pomelo::EventType::ConnectFailed) {
            attemptFailed = true;
        }
        if (live && pomelo::isConnectionLoss(event)) {
            lost = true;
            live = false;
            lastLossKick_ = event == pomelo::EventType::Kicked;
        }
    }
    int state = client_->getState();
    if (live && (state == CONNECTING || state == DISCONNECTED)) {
        lost = true; // its event comes in a later frame, where it is no longer counted
        lastLossKick_ = false;
    }
    if (lost) {
        status_ = NO_STATE; // a connectGame from the callback starts afresh
        entered_ = false;
        if (lostCallback_) {
            std::function<void()> callback = lostCallback_;
            callback();
        }
        state = client_->getState();
    }
    status_ = state <= 0 ? NO_STATE : state;
    if (attemptFailed && connectCallback_ && status_ != CONNECTED) {
        // The client gave the attempt up (refused handshake): tell the waiting caller.
        StateCallback callback = std::move(connectCallback_);
        connectCallback_ = nullptr;
        callback(InternetState::REFUSED);
    }
    if (status_ == DISCONNECTED) {
        entered_ = false;
        stopping_ = false;
        if (stopCallback_) {
            std::function<void()> callback = std::move(stopCallback_);
            stopCallback_ = nullptr;
            callback();
        }
    } else if (status_ == CONNECTED) {
        if (connectCallback_) {
            StateCallback callback = std::move(connectCallback_);
            connectCallback_ = nullptr;
            callback(InternetState::SUCCESS);
        }
    } else {
        entered_ = false;
    }
}
