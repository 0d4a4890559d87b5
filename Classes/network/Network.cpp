#include "network/Network.h"

#include "network/Facebook.h"
#include "network/HttpOnline.h"
#include "state/Manager.h"
#include "tools/parser/JsonRead.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <locale>
#include <sstream>

namespace {

std::unique_ptr<Network>& instanceSlot()
{
    static std::unique_ptr<Network> instance;
    return instance;
}

// The friends upload's version: the time in fixed notation, 16 decimals.
std::string versionNow()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(16);
    out << Manager::GetCurrentTime();
    return out.str();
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

void Network::destroyInstance() { instanceSlot().reset(); }

Network::Network() : alive_(std::make_shared<bool>(true)) {}

Network::~Network() = default; // waits still scheduled find their guard gone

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
        send();
        return;
    }
    // Without a limit, a failing server must not be hammered in a tight loop.
    auto fire = guarded(std::move(send));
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

// --- logins ---

bool Network::installLogin(uint64_t login, LoginStatus status, PlayerInfo player, const std::string& host, int port)
{
    if (login != lastLogin_) {
        return false; // a newer login is on its way; its answer decides
    }
    if (host.empty()) {
        Manager::setLoginStatus(LoginStatus::NONE);
        return false;
    }
    Manager::setMyPlayerInfo(std::move(player));
    Manager::setLoginStatus(status);
    Manager::setLastLoginStatus(status);
    // The battle client takes the address from here (its setHostPort).
    battleHost_ = host;
    battlePort_ = port;
    return true;
}

void Network::quickLogin(BoolCallback callback, int retries)
{
    quickCallback_ = std::move(callback);
    quick_.info.retryCount = retries;
    if (quick_.info.busy) {
        return;
    }
    const uint64_t ticket = begin(quick_);
    lastLogin_ = ticket;
    sendQuickLogin(ticket, ticket);
}

void Network::sendQuickLogin(uint64_t ticket, uint64_t login)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->quickLogin(
        [this, alive, ticket, login](QzInternetState state, PlayerInfo player, std::string host, int port) {
            if (alive.lock()) {
                quickLoginCallfunc(ticket, login, state, std::move(player), std::move(host), port);
            }
        });
}

void Network::quickLoginCallfunc(uint64_t ticket, uint64_t login, QzInternetState state, PlayerInfo player,
                                 std::string host, int port)
{
    const bool current = isCurrent(quick_, ticket);
    if (state == QzInternetState::SUCCESS) {
        // A stopped login that succeeds late still signs the player in.
        const bool ok = installLogin(login, LoginStatus::QUICK, std::move(player), host, port);
        if (current) {
            auto callback = std::move(quickCallback_);
            quickCallback_ = nullptr;
            end(quick_);
            report(std::move(callback), ok);
        }
        return;
    }
    if (!current) {
        return;
    }
    if (classify(quick_, state) == Outcome::RETRY) {
        resend(quick_, "quickLogin", [this, ticket, login] {
            if (isCurrent(quick_, ticket)) {
                sendQuickLogin(ticket, login);
            }
        });
        return;
    }
    auto callback = std::move(quickCallback_);
    quickCallback_ = nullptr;
    end(quick_);
    report(std::move(callback), false);
}

void Network::thirdLogin(BoolCallback callback, int retries, bool) { thirdLoginStep(std::move(callback), retries, 0); }

void Network::thirdLoginStep(BoolCallback callback, int retries, int socialSteps)
{
    Facebook* social = Facebook::getInstance();
    const bool signedIn = social->isLoggedIn();
    if (Manager::getLoginFacebook().userId.empty() || !signedIn) {
        // At most a plugin login and a profile request before giving up, so
        // a plugin that says yes but stays signed out cannot loop.
        if (socialSteps >= 2) {
            report(std::move(callback), false);
            return;
        }
        const uint64_t stops = thirdStops_;
        std::weak_ptr<bool> alive = alive_;
        auto once = std::make_shared<bool>(false);
        // The plugin keeps its callbacks; this one acts once, and not after a stop.
        auto wanted = [this, alive, once, stops] {
            if (!alive.lock() || *once || stops != thirdStops_) {
                return false;
            }
            *once = true;
            return true;
        };
        if (signedIn) {
            social->getMyInfo(
                [this, wanted, callback, retries, socialSteps](bool ok) {
                    if (!wanted()) {
                        return;
                    }
                    if (!ok) {
                        report(callback, false);
                        return;
                    }
                    Manager::setLoginFacebook(Facebook::getInstance()->getMyInfo());
                    thirdLoginStep(callback, retries, socialSteps + 1);
                },
                false);
        } else {
            social->login([this, wanted, callback, retries, socialSteps](bool ok) {
                if (!wanted()) {
                    return;
                }
                if (!ok) {
                    report(callback, false);
                    return;
                }
                thirdLoginStep(callback, retries, socialSteps + 1);
            });
        }
        return;
    }
    thirdCallback_ = std::move(callback);
    third_.info.retryCount = retries;
    if (third_.info.busy) {
        return;
    }
    const uint64_t ticket = begin(third_);
    lastLogin_ = ticket;
    sendThirdLogin(ticket, ticket);
}

void Network::sendThirdLogin(uint64_t ticket, uint64_t login)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->thirdLogin(
        [this, alive, ticket, login](QzInternetState state, PlayerInfo player, std::string host, int port) {
            if (alive.lock()) {
                thirdLoginCallfunc(ticket, login, state, std::move(player), std::move(host), port);
            }
        });
}

void Network::thirdLoginCallfunc(uint64_t ticket, uint64_t login, QzInternetState state, PlayerInfo player,
                                 std::string host, int port)
{
    const bool current = isCurrent(third_, ticket);
    if (state == QzInternetState::SUCCESS) {
        const bool ok = installLogin(login, LoginStatus::THIRD, std::move(player), host, port);
        if (current) {
            auto callback = std::move(thirdCallback_);
            thirdCallback_ = nullptr;
            end(third_);
            report(std::move(callback), ok);
        }
        return;
    }
    if (!current) {
        return;
    }
    if (classify(third_, state) == Outcome::RETRY) {
        resend(third_, "thirdLogin", [this, ticket, login] {
            if (isCurrent(third_, ticket)) {
                sendThirdLogin(ticket, login);
            }
        });
        return;
    }
    auto callback = std::move(thirdCallback_);
    thirdCallback_ = nullptr;
    end(third_);
    report(std::move(callback), false);
}

// --- player record ---

void Network::uploadMyInfo(BoolCallback callback, int retries)
{
    myInfoCallback_ = std::move(callback);
    myInfo_.info.retryCount = retries;
    if (myInfo_.info.busy) {
        // The pending upload was built from an older record: send again after it.
        myInfoChanged_ = true;
        myInfoPendingBudget_ = retries;
        return;
    }
    sendUploadMyInfo(begin(myInfo_));
}

void Network::sendUploadMyInfo(uint64_t ticket)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->uploadMyInfo([this, alive, ticket](QzInternetState state) {
        if (alive.lock()) {
            uploadMyInfoCallfunc(ticket, state);
        }
    });
}

void Network::uploadMyInfoCallfunc(uint64_t ticket, QzInternetState state)
{
    if (!isCurrent(myInfo_, ticket)) {
        return;
    }
    const Outcome outcome = classify(myInfo_, state);
    if (outcome == Outcome::RETRY) {
        myInfoChanged_ = false; // the resend is built from the record as it is now
        resend(myInfo_, "uploadMyInfo", [this, ticket] {
            if (isCurrent(myInfo_, ticket)) {
                sendUploadMyInfo(ticket);
            }
        });
        return;
    }
    if (myInfoChanged_ && state != QzInternetState::NO_NETWORK) {
        // The waiting caller hears of the upload that carries its change.
        myInfoChanged_ = false;
        const int budget = myInfoPendingBudget_;
        const uint64_t next = begin(myInfo_);
        myInfo_.info.retryCount = budget;
        sendUploadMyInfo(next);
        return;
    }
    myInfoChanged_ = false;
    auto callback = std::move(myInfoCallback_);
    myInfoCallback_ = nullptr;
    end(myInfo_);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

// --- rankings ---

void Network::getRank(int skip, int limit, RankAreaType area, RankSongType type, RankCallback callback, int retries)
{
    rankCallback_ = std::move(callback);
    rank_.info.retryCount = retries;
    const RankRequest request{skip, limit, area, type};
    if (request == rankRequest_) {
        if (rank_.info.busy) {
            return;
        }
    } else {
        rankRequest_ = request; // an older page's answer is dropped when it comes
    }
    sendGetRank(begin(rank_), request);
}

void Network::sendGetRank(uint64_t ticket, RankRequest request)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->getRank(
        request.skip, request.limit, request.area, request.type,
        [this, alive, ticket, request](QzInternetState state, std::vector<PlayerInfo> list) {
            if (alive.lock()) {
                getRankCallfunc(ticket, request, state, std::move(list));
            }
        });
}

void Network::getRankCallfunc(uint64_t ticket, RankRequest request, QzInternetState state,
                              std::vector<PlayerInfo> list)
{
    if (!isCurrent(rank_, ticket) || !(request == rankRequest_)) {
        return;
    }
    const Outcome outcome = classify(rank_, state);
    if (outcome == Outcome::RETRY) {
        resend(rank_, "getRank", [this, ticket, request] {
            if (isCurrent(rank_, ticket)) {
                sendGetRank(ticket, request);
            }
        });
        return;
    }
    auto callback = std::move(rankCallback_);
    rankCallback_ = nullptr;
    end(rank_);
    if (callback) {
        callback(outcome == Outcome::SUCCESS, outcome == Outcome::SUCCESS ? std::move(list) : std::vector<PlayerInfo>());
    }
}

// --- song scores ---

void Network::uploadSongRecord(int score, BoolCallback callback, int retries)
{
    const int song = Manager::getCurGameSongIndex();
    for (const auto& entry : songUploads_) {
        if (entry.second.score == score && entry.second.song == song) {
            return; // this very result is on its way already
        }
    }
    // Another result goes out at once, beside the pending one, while the
    // current song still names it.
    SongUpload upload;
    upload.score = score;
    upload.song = song;
    upload.callback = std::move(callback);
    upload.operation.info.retryCount = retries;
    const uint64_t ticket = begin(upload.operation);
    songUploads_[ticket] = std::move(upload);
    sendSongRecord(ticket, score);
}

void Network::sendSongRecord(uint64_t ticket, int score)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->uploadSongRecord(score, [this, alive, ticket](QzInternetState state) {
        if (alive.lock()) {
            uploadSongRecordCallfunc(ticket, state);
        }
    });
}

void Network::uploadSongRecordCallfunc(uint64_t ticket, QzInternetState state)
{
    const auto found = songUploads_.find(ticket);
    if (found == songUploads_.end()) {
        return;
    }
    const Outcome outcome = classify(found->second.operation, state);
    if (outcome == Outcome::RETRY) {
        resend(found->second.operation, "uploadSongRecord", [this, ticket] {
            const auto again = songUploads_.find(ticket);
            if (again != songUploads_.end()) {
                sendSongRecord(ticket, again->second.score);
            }
        });
        return;
    }
    auto callback = std::move(found->second.callback);
    songUploads_.erase(found);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

bool Network::isUploadingSongRecord() const { return !songUploads_.empty(); }

// --- friends ---

void Network::uploadUserVersion(std::string version, std::vector<FacebookInfo> friends, BoolCallback callback,
                                int retries)
{
    if (userVersion_.info.busy) {
        return;
    }
    userVersionCallback_ = std::move(callback);
    userVersion_.info.retryCount = retries;
    sendUserVersion(begin(userVersion_), std::move(version), std::move(friends));
}

void Network::sendUserVersion(uint64_t ticket, std::string version, std::vector<FacebookInfo> friends)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->uploadUserVersion(
        version, friends, [this, alive, ticket, version, friends](QzInternetState state) {
            if (alive.lock()) {
                uploadUserVersionCallfunc(ticket, version, friends, state);
            }
        });
}

void Network::uploadUserVersionCallfunc(uint64_t ticket, std::string version, std::vector<FacebookInfo> friends,
                                        QzInternetState state)
{
    if (!isCurrent(userVersion_, ticket)) {
        return;
    }
    const Outcome outcome = classify(userVersion_, state);
    if (outcome == Outcome::RETRY) {
        resend(userVersion_, "uploadUserVersion", [this, ticket, version, friends] {
            if (isCurrent(userVersion_, ticket)) {
                sendUserVersion(ticket, version, friends);
            }
        });
        return;
    }
    auto callback = std::move(userVersionCallback_);
    userVersionCallback_ = nullptr;
    end(userVersion_);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

void Network::getFacebookFriendsAndUpdateHttp()
{
    std::weak_ptr<bool> alive = alive_;
    Facebook::getInstance()->getFriends(
        [this, alive](bool ok) {
            if (ok && alive.lock()) {
                onFriendsForSync();
            }
        },
        true);
}

void Network::onFriendsForSync()
{
    const std::string playerId = Manager::getMyPlayerInfo().id;
    const std::string storedText = Manager::getFacebookFriendsList(playerId);
    if (storedText.empty()) {
        return;
    }
    const nlohmann::json stored = json_read::parse(storedText); // unreadable: differs from any list
    const std::vector<FacebookInfo> friends = Facebook::getInstance()->getFriends();
    nlohmann::json current = nlohmann::json::array();
    for (const FacebookInfo& person : friends) {
        current.push_back({{"avatar", person.avatar}, {"id", person.userId}, {"name", person.userName}});
    }
    if (!stored.is_discarded() && stored == current) {
        return;
    }
    const std::string currentText = current.dump();
    uploadUserVersion(
        versionNow(), friends,
        [playerId, currentText](bool ok) {
            if (ok) {
                Manager::setFacebookFriendsList(playerId, currentText);
            }
        },
        2);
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

void Network::stopUploadSongRecord() { songUploads_.clear(); }

void Network::stopUploadUserVersion()
{
    userVersionCallback_ = nullptr;
    end(userVersion_);
}
