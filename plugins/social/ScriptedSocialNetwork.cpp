/*
 * Answers the plugin's calls from values a test sets in public fields, and appends the arguments
 * of logins, graph requests and shares to lists the test reads afterwards.
 */
#include "plugins/social/ScriptedSocialNetwork.h"

namespace sdkbox {

int ScriptedSocialNetwork::countApi(const std::string& fields) const
{
    int count = 0;
    for (const ApiCall& call : apiCalls) {
        // A request without "fields" counts as asking for the empty text, so countApi("") finds
        // the profile requests.
        const auto found = call.params.find("fields");
        const std::string asked = found == call.params.end() ? std::string() : found->second;
        count += asked == fields ? 1 : 0;
    }
    return count;
}

SocialNetwork::LoginResult ScriptedSocialNetwork::login(const std::vector<std::string>& readPermissions)
{
    logins.push_back(readPermissions);
    if (loginResult.ok) {
        loggedIn = true;
    }
    return loginResult;
}

ScriptedSocialNetwork::Reply ScriptedSocialNetwork::next(std::deque<Reply>& replies)
{
    if (replies.empty()) {
        return Reply{};
    }
    Reply reply = replies.front();
    // The last reply stays in the queue so that it repeats: with replies A and B, three calls get
    // A, B, B.
    if (replies.size() > 1) {
        replies.pop_front();
    }
    return reply;
}

bool ScriptedSocialNetwork::api(const std::string& path, const std::string& method, const FBAPIParam& params,
                                std::string& jsonReply)
{
    apiCalls.push_back({path, method, params});
    const bool friendsAsked = params.count("fields") != 0;
    const Reply reply = next(friendsAsked ? friendsReplies : profileReplies);
    jsonReply = reply.json;
    return !reply.held;
}

SocialNetwork::ShareResult ScriptedSocialNetwork::share(const FBShareInfo& info, std::string& message)
{
    shares.push_back(info);
    message = "scripted";
    return shareResult;
}

} // namespace sdkbox
