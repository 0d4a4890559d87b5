#pragma once

#include "plugins/social/PluginFacebook.h"

#include <deque>
#include <string>
#include <vector>

namespace sdkbox {

// A social network for tests: answers as scripted and records every call.
class ScriptedSocialNetwork : public SocialNetwork {
public:
    struct ApiCall {
        std::string path;
        std::string method;
        FBAPIParam params;
    };
    // One scripted graph reply; `held` keeps the request unanswered.
    struct Reply {
        std::string json;
        bool held = false;
    };

    // Login answer; a successful one leaves the account signed in.
    LoginResult loginResult{true, ""};
    bool loggedIn = false;
    // Replies by request ("/me" profile, "/me" with fields friends), used
    // in order; when a queue runs dry its last reply repeats.
    std::deque<Reply> profileReplies;
    std::deque<Reply> friendsReplies;
    ShareResult shareResult = ShareResult::SUCCESS;
    std::vector<FBGraphUser> pluginFriends;

    // What the game asked.
    std::vector<std::vector<std::string>> logins;
    std::vector<ApiCall> apiCalls;
    std::vector<FBShareInfo> shares;

    int countApi(const std::string& fields) const;

    std::string sdkVersion() const override { return "scripted"; }
    LoginResult login(const std::vector<std::string>& readPermissions) override;
    bool isLoggedIn() const override { return loggedIn; }
    bool api(const std::string& path, const std::string& method, const FBAPIParam& params,
             std::string& jsonReply) override;
    ShareResult share(const FBShareInfo& info, std::string& message) override;
    std::vector<FBGraphUser> friends() const override { return pluginFriends; }

private:
    static Reply next(std::deque<Reply>& replies);
};

} // namespace sdkbox
