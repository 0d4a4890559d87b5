#pragma once

#include "records/FacebookInfo.h"

#include "plugins/social/PluginFacebook.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class FacebookShareType { PLAYING = 0, LEVEL_UP = 1, COMBO = 2 };

// The game's one social-network client: login, the player's profile and
// friends through graph requests, the share dialog, and every plugin event.
// Main thread only.
class Facebook : public sdkbox::FacebookListener {
public:
    static Facebook* getInstance();
    // Tests: forget the instance (and its listener registration).
    static void destroyInstance();

    // Profile pictures are "<base><user id>/picture"; the base ends in "/".
    static void setPictureBaseUrl(const std::string& baseUrl);
    static std::string pictureAddress(const std::string& userId);

    void init();
    bool isLoggedIn();
    void login(std::function<void(bool)> callback);
    // With retry set, an empty reply is asked again after a growing wait,
    // as long as the plugin stays logged in.
    void getMyInfo(std::function<void(bool)> callback, bool retry);
    void getFriends(std::function<void(bool)> callback, bool retry);
    FacebookInfo getMyInfo() const { return myInfo; }
    std::vector<FacebookInfo> getFriends() const { return friendsList; }
    void share(FacebookShareType type, int value);

    void onLogin(bool isLogin, const std::string& msg) override;
    void onSharedSuccess(const std::string& message) override;
    void onSharedFailed(const std::string& message) override;
    void onSharedCancel() override;
    void onAPI(const std::string& tag, const std::string& jsonData) override;
    void onPermission(bool isLogin, const std::string& msg) override;
    void onFetchFriends(bool ok, const std::string& msg) override;
    void onRequestInvitableFriends(const sdkbox::FBInvitableFriendsInfo& friends) override;
    void onInviteFriendsWithInviteIdsResult(bool result, const std::string& msg) override;
    void onInviteFriendsResult(bool result, const std::string& msg) override;
    void onGetUserInfo(const sdkbox::FBGraphUser& userInfo) override;

    ~Facebook() override;
    Facebook(const Facebook&) = delete;
    Facebook& operator=(const Facebook&) = delete;

    // Longest wait between two re-asks, in seconds.
    static constexpr float kMaxRetryWait = 30.0f;

private:
    Facebook();
    void sendMyInfoRequest();
    void sendFriendsRequest();
    void askAgainLater(bool friends);

    std::function<void(bool)> loginCallback;
    std::function<void(bool)> friendsCallback;
    std::function<void(bool)> myInfoCallback;
    std::vector<FacebookInfo> friendsList;
    FacebookInfo myInfo;
    bool myInfoRetry = false;
    bool friendsRetry = false;
    int myInfoFailures_ = 0;
    int friendsFailures_ = 0;
    unsigned myInfoAsks_ = 0;
    unsigned friendsAsks_ = 0;
    std::shared_ptr<bool> alive_; // scheduled re-asks check it
};
