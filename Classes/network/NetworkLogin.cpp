// The guest and social logins.
#include "network/Network.h"

#include "network/Facebook.h"
#include "network/HttpOnline.h"
#include "state/Manager.h"

#include <memory>

// --- logins ---

bool Network::installLogin(uint64_t login, LoginStatus status, PlayerInfo player, const std::string& host,
                           int port)
{
    // Guest and social logins both write their ticket to lastLogin_ when they begin, so the login
    // begun last wins across the two kinds. If a guest login holds 5 and a social one then takes
    // 6, a late success for 5 stops here and leaves player, status and battle address untouched.
    if (login != lastLogin_) {
        return false; // a newer login is on its way; its answer decides
    }
    // An answer without a battle host counts as a failed login even though the request itself
    // succeeded: the status drops to NONE and the caller hears false. The player record and the
    // last login status keep their old values.
    if (host.empty()) {
        Manager::setLoginStatus(LoginStatus::NONE);
        return false;
    }
    Manager::setMyPlayerInfo(std::move(player));
    Manager::setLoginStatus(status);
    Manager::setLastLoginStatus(status);
    handOverBattleServer(host, port);
    return true;
}

void Network::handOverBattleServer(const std::string& host, int port)
{
    // Until the battle client exists the address waits here; its
    // setHostPort(host, port) belongs in this one place.
    battleHost_ = host;
    battlePort_ = port;
}

void Network::quickLogin(BoolCallback callback, int retries)
{
    // The callback is replaced before the busy test, so a second call during a pending login takes
    // that login over. One request then answers the newer caller, and the earlier one is not
    // called.
    quickCallback_ = std::move(callback);
    quick_.info.retryCount = retries;
    if (quick_.info.busy) {
        return;
    }
    const uint64_t ticket = begin(quick_);
    lastLogin_ = ticket;
    // The one number plays two parts: as ticket it is checked against quick_ and decides who is
    // told, as login it is checked against lastLogin_ and decides whether the player is installed.
    sendQuickLogin(ticket, ticket);
}

void Network::sendQuickLogin(uint64_t ticket, uint64_t login)
{
    // The answer holds only a weak reference, so it can tell that this object is gone before it
    // touches any member.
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
            // The callback is moved out and the operation ended before the report, so a callback
            // that starts another quick login does not have its new state wiped by this clean-up.
            // The explicit nullptr is needed because a moved-from std::function has no specified
            // content.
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
            // The resend keeps the same ticket, so this check drops it if quick_ has moved on in
            // the meantime.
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

void Network::thirdLogin(BoolCallback callback, int retries, bool)
{
    thirdLoginStep(std::move(callback), retries, 0);
}

// Calls itself again after each successful plugin step until the plugin is signed in and a profile
// is stored, and only then turns to the game's server. Starting signed out with no profile, step 0
// logs in, step 1 fetches the profile and step 2 passes the test below and sends.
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
        // No ticket exists during the social steps, because third_ begins only after them. A
        // snapshot of the stop counter does that job: any change to it makes the pending plugin
        // answer void.
        const uint64_t stops = thirdStops_;
        std::weak_ptr<bool> alive = alive_;
        // The flag is shared because copies of the lambda must see the same value; a bool captured
        // by value would be separate in each copy.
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
                    // Stored before the next step, whose first test reads this user id. An empty
                    // id there uses up another social step.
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
    // Until here the callback travelled inside the lambdas, so overlapping calls each kept their
    // own. From now on there is one slot, and a call that arrives while a request is pending
    // replaces the caller waiting in it.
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
        // As with the guest login, this runs even when the ticket is no longer current; only the
        // report below depends on that.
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
