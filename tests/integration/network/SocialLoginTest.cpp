// The social login through the plugin and the score server, and the friends
// synchronisation that follows it.
#include "integration/network/OnlineFixture.h"

#include "network/Facebook.h"
#include "network/Network.h"
#include "state/Manager.h"

#include <optional>
#include <regex>

namespace integration {
namespace {

using nlohmann::json;

// Plays both ends of the login: a scripted social network hands out the queued replies, and the
// score server's log shows what the game sent. A login runs from the plugin through the profile
// reply to one /third request. A synchronisation compares the friends reply with the stored list
// and uploads to /fans/version only if they differ. Answers arrive in frames, so the helpers step
// until the work has ended. Tests that count uploads log in first and then clear the log.
const char* kFriends =
    R"({"friends":{"data":[{"id":"1002","name":"Ben"},{"id":"1003","name":"Cy"}]},"id":"1001"})";

class SocialLoginTest : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        Facebook::setPictureBaseUrl("http://127.0.0.1:" + std::to_string(server_.port()) + "/social/");
        social_->profileReplies = {{R"({"id":"1001","name":"Ada"})", false}};
        social_->friendsReplies = {{kFriends, false}};
    }

    // An empty result means that the wait ran out, so a login that never answers can't pass for
    // one that answered false.
    std::optional<bool> socialLogin()
    {
        std::optional<bool> result;
        Network::getInstance()->thirdLogin([&](bool ok) { result = ok; }, 2, false);
        EXPECT_TRUE(stepUntil([&] { return result.has_value(); }));
        return result;
    }

    // Bodies are logged as text and need a second parse. Refused attempts are in the log too, so
    // each retry counts as an upload.
    std::vector<json> friendsUploads()
    {
        std::vector<json> bodies;
        for (const json& entry : requestLog()) {
            if (entry["path"] == "/fans/version") {
                bodies.push_back(json::parse(entry["body"].get<std::string>()));
            }
        }
        return bodies;
    }

    // Runs one synchronisation to its end (the friends reply and any upload).
    void synchronise()
    {
        // Read before the call, because the count runs on from earlier synchronisations. The wait
        // for it to grow must come before settle, which watches HTTP requests alone and could
        // return before the friends reply has set off an upload.
        const int asked = social_->countApi("friends{id,name}");
        Network::getInstance()->getFacebookFriendsAndUpdateHttp();
        EXPECT_TRUE(stepUntil([&] { return social_->countApi("friends{id,name}") > asked; }));
        EXPECT_TRUE(settle());
    }
};

TEST_F(SocialLoginTest, PluginLoginThenProfileThenServerSignsThePlayerIn)
{
    const std::string guest = signInAsGuest();
    EXPECT_EQ(socialLogin(), std::optional<bool>(true));
    ASSERT_EQ(social_->logins.size(), 1u);
    EXPECT_EQ(social_->logins[0], (std::vector<std::string>{"public_profile", "user_friends"}));
    const std::string picture = "http://127.0.0.1:" + std::to_string(server_.port()) + "/social/1001/picture";
    const FacebookInfo stored = Manager::getLoginFacebook();
    EXPECT_EQ(stored.userId, "1001");
    EXPECT_EQ(stored.userName, "Ada");
    EXPECT_EQ(stored.avatar, picture);
    const json log = requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["path"], "/third");
    // Compared as text: json keeps its keys in alphabetical order and dump adds no spaces, so the
    // expected string is fixed.
    EXPECT_EQ(log[0]["body"], json({{"avatar", picture},
                                    {"country", "CN"},
                                    {"openid", "1001"},
                                    {"user_name", "Ada"},
                                    {"visitor_id", guest}})
                                  .dump());
    EXPECT_EQ(Manager::getLoginStatus(), LoginStatus::THIRD);
    EXPECT_EQ(Manager::getLastLoginStatus(), LoginStatus::THIRD);
    EXPECT_EQ(Manager::getMyPlayerInfo().id, guest); // the guest became the social account
    EXPECT_EQ(Manager::getMyPlayerInfo().name, "Ada");

    // Signed in with a stored profile: straight to the server.
    EXPECT_EQ(socialLogin(), std::optional<bool>(true));
    EXPECT_EQ(social_->logins.size(), 1u);
    EXPECT_EQ(logCount(), 2u);
}

TEST_F(SocialLoginTest, ARefusedOrEmptySocialStepFailsWithoutAServerRequest)
{
    social_->loginResult = {false, "cancelled"};
    EXPECT_EQ(socialLogin(), std::optional<bool>(false));

    social_->loginResult = {true, ""};
    // The plugin step succeeds this time, but a profile without an id ends the login and must not
    // be stored.
    social_->profileReplies = {{R"({"name":"no id"})", false}};
    EXPECT_EQ(socialLogin(), std::optional<bool>(false));
    EXPECT_EQ(Manager::getLoginFacebook().userId, "");
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), 0u);
    EXPECT_EQ(Manager::getLoginStatus(), LoginStatus::NONE);
}

TEST_F(SocialLoginTest, AStopDuringTheSocialStepDropsTheCallback)
{
    bool called = false;
    Network::getInstance()->thirdLogin([&](bool) { called = true; }, 2, false);
    // No frame is stepped between start and stop, so an answer delivered by a frame finds the
    // login already stopped.
    Network::getInstance()->stopThirdLogin();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(called);
    EXPECT_EQ(logCount(), 0u);
    // The plugin keeps its login callback; a later login event must not revive the old one.
    Facebook::getInstance()->onLogin(true, "");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(called);
    EXPECT_EQ(logCount(), 0u);
}

TEST_F(SocialLoginTest, FriendsAreUploadedOnlyWhenTheyChanged)
{
    ASSERT_EQ(socialLogin(), std::optional<bool>(true));
    const std::string me = Manager::getMyPlayerInfo().id;
    EXPECT_EQ(Manager::getFacebookFriendsList(me), "{}");
    control("DELETE", "/__control/log");

    synchronise();
    std::vector<json> uploads = friendsUploads();
    ASSERT_EQ(uploads.size(), 1u);
    const std::string base = "http://127.0.0.1:" + std::to_string(server_.port()) + "/social/";
    EXPECT_EQ(uploads[0]["fans"],
              json::array({{{"avatar", base + "1002/picture"}, {"openid", "1002"}, {"user_name", "Ben"}},
                           {{"avatar", base + "1003/picture"}, {"openid", "1003"}, {"user_name", "Cy"}}}));
    EXPECT_EQ(uploads[0]["user_id"], me);
    // The version must be text: digits, a dot and exactly sixteen more digits, such as
    // 12.0123456789012345.
    EXPECT_TRUE(std::regex_match(uploads[0]["version"].get<std::string>(), std::regex("[0-9]+\\.[0-9]{16}")));
    // The stored form has the keys id and name where the upload has openid and user_name.
    EXPECT_EQ(Manager::getFacebookFriendsList(me),
              json::array({{{"avatar", base + "1002/picture"}, {"id", "1002"}, {"name", "Ben"}},
                           {{"avatar", base + "1003/picture"}, {"id", "1003"}, {"name", "Cy"}}})
                  .dump());

    synchronise();
    EXPECT_EQ(friendsUploads().size(), 1u); // unchanged: nothing sent

    // Without Cy the list differs again, and the upload carries the whole new list of one friend,
    // not just the change.
    social_->friendsReplies = {{R"({"friends":{"data":[{"id":"1002","name":"Ben"}]}})", false}};
    synchronise();
    uploads = friendsUploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1]["fans"].size(), 1u);
}

TEST_F(SocialLoginTest, AFailedFriendsUploadStoresNothingAndTheNextSyncTriesAgain)
{
    ASSERT_EQ(socialLogin(), std::optional<bool>(true));
    const std::string me = Manager::getMyPlayerInfo().id;
    social_->friendsReplies = {{R"({"friends":{"data":[]}})", false}};
    control("DELETE", "/__control/log");
    // One send and two retries make three, so the fault outlasts the first synchronisation's
    // budget and is used up before the second.
    fault("kind=code&count=3");
    synchronise();
    EXPECT_EQ(friendsUploads().size(), 3u); // budget 2
    EXPECT_EQ(Manager::getFacebookFriendsList(me), "{}");

    synchronise(); // an empty list still differs from the stored "{}"
    EXPECT_EQ(friendsUploads().size(), 4u);
    EXPECT_EQ(Manager::getFacebookFriendsList(me), "[]");
    // A damaged stored list counts as different.
    Manager::setFacebookFriendsList(me, "[{\"id\":");
    synchronise();
    EXPECT_EQ(friendsUploads().size(), 5u);
}

TEST_F(SocialLoginTest, AnEmptyFriendsReplyIsAskedAgainAfterAWait)
{
    ASSERT_EQ(socialLogin(), std::optional<bool>(true));
    control("DELETE", "/__control/log");
    social_->friendsReplies = {{"", false}, {kFriends, false}};
    Network::getInstance()->getFacebookFriendsAndUpdateHttp();
    // At frozen game time frames still deliver answers but no timer moves, so a second ask here
    // would be one made without waiting. The 20 seconds are raised to the 60 of kHungTest.
    ASSERT_TRUE(stepUntil([&] { return social_->countApi("friends{id,name}") == 1; },
                          std::chrono::seconds(20), kFrozen));
    ASSERT_TRUE(settle(kFrozen));
    EXPECT_EQ(social_->countApi("friends{id,name}"), 1); // no re-ask without a wait
    // Game time moves again, so the wait can run out; one more ask and one upload must follow.
    driver_->stepSeconds(1.1f);
    ASSERT_TRUE(stepUntil([&] { return friendsUploads().size() == 1; }));
    EXPECT_EQ(social_->countApi("friends{id,name}"), 2);
}

} // namespace
} // namespace integration
