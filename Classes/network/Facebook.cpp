/*
 * Turns events of the social plugin into callbacks, a stored profile and a stored friends list.
 * The constructor registers the object as the plugin's listener, so nothing is received before the
 * first getInstance(). getMyInfo and getFriends send tagged graph requests; the answers arrive in
 * onAPI, which fills myInfo or friendsList and calls the waiting callback. A failed answer can go
 * to askAgainLater, which schedules the same request again after a growing wait. The ask counters
 * and alive_ make an outdated re-ask end without effect.
 */
#include "network/Facebook.h"

#include "parsers/JsonParser.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <memory>

namespace {

// Both requests go to "/me", so onAPI can tell the answers apart only by these tags.
constexpr const char* kMyInfoTag = "GetMyInfo";
constexpr const char* kFriendsTag = "GetFriends";
constexpr const char* kGamePage = "https://www.facebook.com/arpenwell";
// share() picks by position: playing, level up, combo. Reordering the entries changes which
// picture a post shows.
constexpr const char* kShareImages[] = {
    "https://arpenwell.example/share/playing.png",
    "https://arpenwell.example/share/level_up.png",
    "https://arpenwell.example/share/combo.png",
};

std::string& pictureBase()
{
    static std::string base = "https://graph.facebook.com/";
    return base;
}

std::unique_ptr<Facebook>& instanceSlot()
{
    static std::unique_ptr<Facebook> instance;
    return instance;
}

// Doubles from one second: failures 1 to 5 wait 1, 2, 4, 8 and 16 seconds; the sixth reaches 32
// and is cut to 30. The loop stops at the limit, so a long outage adds no steps.
float retryWait(int failures)
{
    float wait = 1.0f;
    for (int i = 1; i < failures && wait < Facebook::kMaxRetryWait; ++i) {
        wait *= 2.0f;
    }
    return std::min(wait, Facebook::kMaxRetryWait);
}

} // namespace

Facebook* Facebook::getInstance()
{
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new Facebook());
    }
    return slot.get();
}

void Facebook::destroyInstance()
{
    // Pointers from getInstance() dangle after this. alive_ goes with the object, so re-asks still
    // scheduled return early.
    instanceSlot().reset();
}

Facebook::Facebook() : alive_(std::make_shared<bool>(true))
{
    sdkbox::PluginFacebook::setListener(this);
}

Facebook::~Facebook()
{
    // Another listener may have been set since; removing it here would cut off its events.
    if (sdkbox::PluginFacebook::getListener() == this) {
        sdkbox::PluginFacebook::removeListener();
    }
}

void Facebook::setPictureBaseUrl(const std::string& baseUrl)
{
    // The empty test comes first because back() on an empty string is undefined.
    pictureBase() = baseUrl.empty() || baseUrl.back() == '/' ? baseUrl : baseUrl + "/";
}

std::string Facebook::pictureAddress(const std::string& userId)
{
    return pictureBase() + userId + "/picture";
}

void Facebook::init()
{
    sdkbox::PluginFacebook::init();
    engine::log("--------------------");
    engine::log("%s", sdkbox::PluginFacebook::getSDKVersion().c_str());
    engine::log("--------------------");
}

bool Facebook::isLoggedIn()
{
    return sdkbox::PluginFacebook::isLoggedIn();
}

void Facebook::login(std::function<void(bool)> callback)
{
    loginCallback = std::move(callback);
    sdkbox::PluginFacebook::login({"public_profile", "user_friends"});
}

void Facebook::getMyInfo(std::function<void(bool)> callback, bool retry)
{
    myInfoCallback = std::move(callback);
    myInfoRetry = retry;
    myInfoFailures_ = 0;
    ++myInfoAsks_; // a re-ask still waiting belongs to the request this one replaces
    sendMyInfoRequest();
}

void Facebook::getFriends(std::function<void(bool)> callback, bool retry)
{
    friendsCallback = std::move(callback);
    friendsRetry = retry;
    friendsFailures_ = 0;
    // Counted apart from the profile requests, so a new friends request leaves a waiting profile
    // re-ask valid.
    ++friendsAsks_;
    sendFriendsRequest();
}

void Facebook::sendMyInfoRequest()
{
    sdkbox::PluginFacebook::api("/me", "GET", {}, kMyInfoTag);
}

void Facebook::sendFriendsRequest()
{
    sdkbox::PluginFacebook::api("/me", "GET", {{"fields", "friends{id,name}"}}, kFriendsTag);
}

void Facebook::askAgainLater(bool friends)
{
    // A re-ask without a wait would spin while offline; one signed out of
    // the network would never succeed.
    int& failures = friends ? friendsFailures_ : myInfoFailures_;
    ++failures;
    const unsigned ask = friends ? friendsAsks_ : myInfoAsks_;
    // The key differs for each ask and failure: the second failure of friends ask 3 gives
    // "friendsRetry3-2".
    const std::string key =
        engine::formatString("%s%u-%d", friends ? "friendsRetry" : "myInfoRetry", ask, failures);
    std::weak_ptr<bool> alive = alive_;
    engine::Director::getInstance().getScheduler().scheduleOnce(
        [this, alive, friends, ask](float) {
            // alive is tested first, since reading the counters through a destroyed object would
            // be undefined. A changed counter means a newer request took over.
            if (!alive.lock() || ask != (friends ? friendsAsks_ : myInfoAsks_)) {
                return;
            }
            const bool wanted = friends ? friendsRetry : myInfoRetry;
            // Login is checked when the wait ends, not when it starts; being logged out by then
            // ends this chain of re-asks.
            if (!wanted || !isLoggedIn()) {
                return;
            }
            // The failure count is kept, so another failed answer waits longer, up to the limit.
            friends ? sendFriendsRequest() : sendMyInfoRequest();
        },
        this, retryWait(failures), false, key);
}

void Facebook::onAPI(const std::string& tag, const std::string& jsonData)
{
    if (tag == kFriendsTag) {
        // Only an empty reply fails here; any other replaces the list, whatever the parser finds
        // in it.
        if (jsonData.empty()) {
            if (friendsCallback) {
                // The copy keeps the running function alive if it calls getFriends, which
                // overwrites the member. With retry, the caller can hear false several times
                // before one true.
                const auto callback = friendsCallback; // it stays set
                callback(false);
            }
            if (friendsRetry) {
                askAgainLater(true);
            }
            return;
        }
        friendsList = JsonParser::facebookParseGetFriends(jsonData);
        for (FacebookInfo& person : friendsList) {
            if (!person.userId.empty()) {
                person.avatar = pictureAddress(person.userId);
            }
        }
        friendsFailures_ = 0;
        // Moved out before the call, so that a getFriends inside it can set a new callback that is
        // not cleared afterwards.
        auto callback = std::move(friendsCallback);
        friendsCallback = nullptr;
        if (callback) {
            callback(true);
        }
    } else if (tag == kMyInfoTag) {
        FacebookInfo info = JsonParser::facebookParseGetMyInfo(jsonData);
        // Judged by the parsed id, unlike friends: a reply with text but no id also counts as
        // failed.
        if (info.userId.empty()) {
            if (myInfoCallback) {
                const auto callback = myInfoCallback;
                callback(false);
            }
            if (myInfoRetry) {
                askAgainLater(false);
            }
            return;
        }
        info.avatar = pictureAddress(info.userId);
        myInfo = info;
        myInfoFailures_ = 0;
        auto callback = std::move(myInfoCallback);
        myInfoCallback = nullptr;
        if (callback) {
            callback(true);
        }
    }
}

void Facebook::onLogin(bool isLogin, const std::string&)
{
    if (loginCallback) {
        const auto callback = loginCallback; // never cleared; a copy survives a new login inside it
        callback(isLogin);
    }
}

void Facebook::onSharedSuccess(const std::string& message)
{
    engine::log("onSharedSuccess:%s", message.c_str());
}
void Facebook::onSharedFailed(const std::string& message)
{
    engine::log("onSharedFailed:%s", message.c_str());
}
void Facebook::onSharedCancel()
{
    engine::log("onSharedCancel");
}

void Facebook::onPermission(bool isLogin, const std::string& msg)
{
    engine::log("##FB onPermission: %d, error: %s", isLogin ? 1 : 0, msg.c_str());
    if (isLogin) {
        // The result comes to onFetchFriends, which only logs it; friendsList is filled by onAPI
        // alone.
        sdkbox::PluginFacebook::fetchFriends();
    }
}

void Facebook::onFetchFriends(bool ok, const std::string& msg)
{
    engine::log("##FB %s: %d = %s", "onFetchFriends", ok ? 1 : 0, msg.c_str());
    for (const sdkbox::FBGraphUser& person : sdkbox::PluginFacebook::getFriends()) {
        engine::log("##FB friend: %s %s", person.uid.c_str(), person.name.c_str());
    }
}

void Facebook::onRequestInvitableFriends(const sdkbox::FBInvitableFriendsInfo&)
{
    engine::log("onRequestInvitableFriends");
}

void Facebook::onInviteFriendsWithInviteIdsResult(bool, const std::string& msg)
{
    engine::log("onInviteFriendsWithInviteIdsResult: %s", msg.c_str());
}

void Facebook::onInviteFriendsResult(bool, const std::string& msg)
{
    engine::log("onInviteFriendsResult: %s", msg.c_str());
}

void Facebook::onGetUserInfo(const sdkbox::FBGraphUser&)
{
}

void Facebook::share(FacebookShareType type, int value)
{
    sdkbox::FBShareInfo info;
    info.type = sdkbox::FBShareType::LINK;
    switch (type) {
    case FacebookShareType::PLAYING:
        info.title = "I am playing Arpenwell now!";
        info.text = "Come on, challenge me in the game!";
        info.image = kShareImages[0];
        break;
    case FacebookShareType::LEVEL_UP:
        info.title = engine::formatString("I upgraded to level %d!", value);
        info.text = "Now to challenge me and beyond me!";
        info.image = kShareImages[1];
        break;
    case FacebookShareType::COMBO:
        info.title = engine::formatString("I won the game by %d combos-hit!", value);
        info.text = "Come on, challenge me in the game!";
        info.image = kShareImages[2];
        break;
    }
    info.link = kGamePage;
    sdkbox::PluginFacebook::dialog(info);
}
