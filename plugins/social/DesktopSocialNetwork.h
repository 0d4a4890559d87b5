#pragma once

#include "plugins/social/PluginFacebook.h"

#include <string>

namespace sdkbox {

// A local stand-in for the social network on the desktop. The account comes
// from a small JSON file (by default "social_network.json" in the writable
// path), read at each login:
//   {"user":{"id":"1001","name":"Ada"},"friends":[{"id":"1002","name":"Ben"}]}
// Without a file or a user id the login fails as a plugin's would. Profile
// pictures are whatever the game makes of the ids: on the desktop, files
// "social/<id>/picture" in the local score server's --static folder.
class DesktopSocialNetwork : public SocialNetwork {
public:
    static constexpr const char* kDefaultFile = "social_network.json";

    explicit DesktopSocialNetwork(std::string accountFile = kDefaultFile);

    std::string sdkVersion() const override { return "desktop-1"; }
    LoginResult login(const std::vector<std::string>& readPermissions) override;
    bool isLoggedIn() const override { return loggedIn_; }
    bool api(const std::string& path, const std::string& method, const FBAPIParam& params,
             std::string& jsonReply) override;
    ShareResult share(const FBShareInfo& info, std::string& message) override;
    std::vector<FBGraphUser> friends() const override { return friends_; }

private:
    bool readAccount();

    std::string accountFile_;
    bool loggedIn_ = false;
    FBGraphUser user_;
    std::vector<FBGraphUser> friends_;
};

} // namespace sdkbox
