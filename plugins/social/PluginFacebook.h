#pragma once

// The social plugin's interface as the game calls it. Which social network
// answers is a backend (SocialNetwork): the desktop's local fake network, a
// scripted one in tests, or none, in which case every login fails and every
// graph request answers with an empty text. Events reach the listener on the
// main thread in a later frame, as a phone plugin's do.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdkbox {

struct FBGraphUser {
    std::string uid;
    std::string name;
};

struct FBInvitableFriendsInfo {
    std::vector<FBGraphUser> friends;
};

enum class FBShareType { NONE = 0, LINK = 1, PHOTO = 2 };

struct FBShareInfo {
    FBShareType type = FBShareType::NONE;
    std::string title;
    std::string text;
    std::string image;
    std::string link;
};

using FBAPIParam = std::map<std::string, std::string>;

class FacebookListener {
public:
    virtual ~FacebookListener() = default;
    virtual void onLogin(bool isLogin, const std::string& msg) = 0;
    virtual void onSharedSuccess(const std::string& message) = 0;
    virtual void onSharedFailed(const std::string& message) = 0;
    virtual void onSharedCancel() = 0;
    // jsonData is empty when the request failed.
    virtual void onAPI(const std::string& tag, const std::string& jsonData) = 0;
    virtual void onPermission(bool isLogin, const std::string& msg) = 0;
    virtual void onFetchFriends(bool ok, const std::string& msg) = 0;
    virtual void onRequestInvitableFriends(const FBInvitableFriendsInfo& friends) = 0;
    virtual void onInviteFriendsWithInviteIdsResult(bool result, const std::string& msg) = 0;
    virtual void onInviteFriendsResult(bool result, const std::string& msg) = 0;
    virtual void onGetUserInfo(const FBGraphUser& userInfo) = 0;
    virtual void onRequestGiftResult(bool, const std::string&) {}
    virtual void onSendGiftResult(bool, const std::string&) {}
};

// What answers the plugin's calls. Answers are given at once; the plugin
// delivers them as events later.
class SocialNetwork {
public:
    struct LoginResult {
        bool ok = false;
        std::string message;
    };
    enum class ShareResult { SUCCESS, FAILED, CANCELLED };

    virtual ~SocialNetwork() = default;
    virtual std::string sdkVersion() const = 0;
    virtual LoginResult login(const std::vector<std::string>& readPermissions) = 0;
    virtual bool isLoggedIn() const = 0;
    // The reply's JSON text, or empty for a failed request. A backend may
    // hold a request back (tests); nothing is delivered for it then.
    virtual bool api(const std::string& path, const std::string& method, const FBAPIParam& params,
                     std::string& jsonReply) = 0;
    virtual ShareResult share(const FBShareInfo& info, std::string& message) = 0;
    virtual std::vector<FBGraphUser> friends() const = 0;
};

class PluginFacebook {
public:
    PluginFacebook() = delete;

    // The backend for the rest of the run (null: no social network).
    static void setSocialNetwork(std::shared_ptr<SocialNetwork> network);
    static std::shared_ptr<SocialNetwork> getSocialNetwork();

    static void setListener(FacebookListener* listener);
    static FacebookListener* getListener();
    static void removeListener();

    static void init();
    static std::string getSDKVersion();
    static void login(const std::vector<std::string>& readPermissions);
    static bool isLoggedIn();
    static void api(const std::string& path, const std::string& method, const FBAPIParam& params,
                    const std::string& tag);
    static void dialog(const FBShareInfo& info);
    static void fetchFriends();
    static std::vector<FBGraphUser> getFriends();
};

} // namespace sdkbox
