/*
 * Plays a social network from an account file. login() reloads the file into user_ and friends_,
 * and api(), share() and friends() then work from that memory. Queries are answered with JSON
 * built here, and shares go to the log. login() must succeed before api() gives data or share()
 * reports success.
 */
#include "plugins/social/DesktopSocialNetwork.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <nlohmann/json.hpp>

namespace sdkbox {

namespace {

// A missing key, a non-object and a non-string value all read as "", so an unquoted id such as
// 1002 counts as no id.
std::string text(const nlohmann::json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key)) {
        return {};
    }
    const nlohmann::json& value = object.at(key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

} // namespace

DesktopSocialNetwork::DesktopSocialNetwork(std::string accountFile) : accountFile_(std::move(accountFile))
{
}

bool DesktopSocialNetwork::readAccount()
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string path = engine::FileUtils::isAbsolutePath(accountFile_)
                                 ? accountFile_
                                 : files.getWritablePath() + accountFile_;
    // With exceptions off, bad JSON gives a discarded value that fails the is_object() test below;
    // the last argument lets the file contain comments.
    const nlohmann::json account = nlohmann::json::parse(files.getStringFromFile(path), nullptr, false, true);
    // Cleared before the test, so a failed login keeps nothing of the previous account.
    user_ = FBGraphUser{};
    friends_.clear();
    if (!account.is_object()) {
        engine::log("social network: no account in %s", path.c_str());
        return false;
    }
    if (account.contains("user")) {
        user_.uid = text(account.at("user"), "id");
        user_.name = text(account.at("user"), "name");
    }
    if (account.contains("friends") && account.at("friends").is_array()) {
        for (const auto& entry : account.at("friends")) {
            FBGraphUser person{text(entry, "id"), text(entry, "name")};
            if (!person.uid.empty()) {
                friends_.push_back(person);
            }
        }
    }
    return !user_.uid.empty();
}

SocialNetwork::LoginResult DesktopSocialNetwork::login(const std::vector<std::string>&)
{
    loggedIn_ = readAccount();
    return {loggedIn_, loggedIn_ ? "" : "no account on this computer"};
}

bool DesktopSocialNetwork::api(const std::string& path, const std::string& method, const FBAPIParam& params,
                               std::string& jsonReply)
{
    jsonReply.clear();
    // True with an empty reply means the query was handled but has no data; false would make
    // PluginFacebook::api() send no event.
    if (!loggedIn_ || path != "/me" || method != "GET") {
        return true;
    }
    const auto fields = params.find("fields");
    if (fields == params.end()) {
        jsonReply = nlohmann::json{{"id", user_.uid}, {"name", user_.name}}.dump();
    } else if (fields->second == "friends{id,name}") {
        // array() makes an empty friend list come out as [] and not null. One friend gives
        // {"friends":{"data":[{"id":"1002","name":"Ben"}]},"id":"1001"}.
        nlohmann::json data = nlohmann::json::array();
        for (const FBGraphUser& person : friends_) {
            data.push_back({{"id", person.uid}, {"name", person.name}});
        }
        jsonReply = nlohmann::json{{"friends", {{"data", data}}}, {"id", user_.uid}}.dump();
    }
    return true;
}

SocialNetwork::ShareResult DesktopSocialNetwork::share(const FBShareInfo& info, std::string& message)
{
    if (!loggedIn_) {
        message = "not logged in";
        return ShareResult::FAILED;
    }
    engine::log("social network: %s shares \"%s\" (%s)", user_.name.c_str(), info.title.c_str(),
                info.link.c_str());
    message = "shared";
    return ShareResult::SUCCESS;
}

} // namespace sdkbox
