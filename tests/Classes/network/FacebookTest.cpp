/*
 * Tests the Facebook wrapper against a scripted social network that records requests and hands
 * back prepared replies. A test sets the reply, makes the request, steps a frame and then looks at
 * the callback and the stored data, because the request is recorded at once but its result is
 * heard only in a later frame. The wrapper and the installed network are global, so they are set
 * up and taken down around each test. Time moves only through the driver, which makes the waits
 * between repeated requests exact to check.
 */
#include "network/Facebook.h"

#include "engine/base/Log.h"
#include "engine/testing/HeadlessDriver.h"
#include "plugins/social/ScriptedSocialNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using sdkbox::ScriptedSocialNetwork;

class FacebookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        driver_ = std::make_unique<engine::HeadlessDriver>();
        social_ = std::make_shared<ScriptedSocialNetwork>();
        // Signed in is the normal state here; the login test switches it off first.
        social_->loggedIn = true;
        // The network is installed before the wrapper is created, and the teardown goes the
        // opposite way: wrapper, network, then engine.
        sdkbox::PluginFacebook::setSocialNetwork(social_);
        Facebook::setPictureBaseUrl("https://graph.test/");
        facebook_ = Facebook::getInstance();
    }
    void TearDown() override
    {
        Facebook::destroyInstance();
        sdkbox::PluginFacebook::setSocialNetwork(nullptr);
        driver_.reset();
        engine::Log::setStderrEnabled(true);
    }

    std::unique_ptr<engine::HeadlessDriver> driver_;
    std::shared_ptr<ScriptedSocialNetwork> social_;
    Facebook* facebook_ = nullptr;
};

TEST_F(FacebookTest, FriendsReplyBecomesTheListWithPictureAddresses)
{
    EXPECT_TRUE(facebook_->getFriends().empty());
    EXPECT_EQ(facebook_->getMyInfo().userId, "");
    // The second friend has no id. It stays in the list, but no picture address can be built for
    // it, whereas id 7 gives the base address followed by 7/picture.
    social_->friendsReplies = {{R"({"friends":{"data":[{"id":"7","name":"Ben"},{"name":"no id"}]}})", false}};
    std::vector<bool> heard;
    // With arguments this asks the network; without any, as used below, it returns the stored
    // list.
    facebook_->getFriends([&](bool ok) { heard.push_back(ok); }, false);
    ASSERT_EQ(social_->apiCalls.size(), 1u);
    EXPECT_EQ(social_->apiCalls[0].path, "/me");
    EXPECT_EQ(social_->apiCalls[0].method, "GET");
    EXPECT_EQ(social_->apiCalls[0].params.at("fields"), "friends{id,name}");
    EXPECT_TRUE(heard.empty()); // events come in a later frame
    driver_->step();
    EXPECT_EQ(heard, std::vector<bool>{true});
    const auto friends = facebook_->getFriends();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].avatar, "https://graph.test/7/picture");
    EXPECT_EQ(friends[1].avatar, "");

    // A reply without friends is still a success, with an empty list.
    social_->friendsReplies = {{R"({"id":"1"})", false}};
    facebook_->getFriends([&](bool ok) { heard.push_back(ok); }, false);
    driver_->step();
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
    EXPECT_TRUE(facebook_->getFriends().empty());
}

TEST_F(FacebookTest, AnEmptyFriendsReplyReportsFalseKeepsTheListAndAsksAgainLater)
{
    social_->friendsReplies = {{R"({"friends":{"data":[{"id":"7","name":"Ben"}]}})", false}};
    facebook_->getFriends(nullptr, false);
    driver_->step();
    social_->friendsReplies = {{"", false}};
    std::vector<bool> heard;
    // The true flag asks for the request to be repeated after a failure.
    facebook_->getFriends([&](bool ok) { heard.push_back(ok); }, true);
    driver_->step();
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(facebook_->getFriends().size(), 1u);
    // One request from the successful call and one from this one; no repeat has gone out yet.
    EXPECT_EQ(social_->countApi("friends{id,name}"), 2);
    driver_->stepSeconds(0.9f);
    EXPECT_EQ(social_->countApi("friends{id,name}"), 2);
    driver_->stepSeconds(0.2f); // the first wait is 1 s
    EXPECT_EQ(social_->countApi("friends{id,name}"), 3);
    EXPECT_EQ(heard, (std::vector<bool>{false, false})); // the callback stays set
    // The repeat went out 1 s after the failure and the next wait is twice as long, so it is due
    // at about 3 s. This step reaches 2.8 s, still too early, and the next one 3.1 s.
    driver_->stepSeconds(1.7f);
    EXPECT_EQ(social_->countApi("friends{id,name}"), 3);
    driver_->stepSeconds(0.3f); // then 2 s
    EXPECT_EQ(social_->countApi("friends{id,name}"), 4);

    // Signed out, the asking ends.
    social_->loggedIn = false;
    // A minute is far longer than the waits so far, so a repeat still pending would show in the
    // count.
    driver_->stepSeconds(60.0f);
    EXPECT_EQ(social_->countApi("friends{id,name}"), 4);
}

TEST_F(FacebookTest, ProfileNeedsAnIdAndOnlyTheLatestCallbackHears)
{
    social_->profileReplies = {{R"({"id":"1001","name":"Ada"})", false}};
    facebook_->getMyInfo(nullptr, false);
    driver_->step();
    EXPECT_EQ(facebook_->getMyInfo().avatar, "https://graph.test/1001/picture");

    // A profile without an id counts as a failure, and the one stored before, Ada, stays in place.
    social_->profileReplies = {{R"({"name":"Eve"})", false}};
    std::vector<bool> heard;
    facebook_->getMyInfo([&](bool ok) { heard.push_back(ok); }, false);
    driver_->step();
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(facebook_->getMyInfo().userName, "Ada");
    driver_->stepSeconds(5.0f);
    EXPECT_EQ(social_->apiCalls.size(), 2u); // no re-ask without the flag

    social_->friendsReplies = {{R"({"friends":{"data":[]}})", false}};
    std::vector<int> friendsHeard;
    facebook_->getFriends([&](bool) { friendsHeard.push_back(1); }, false);
    // The second call replaces the first one's callback before any frame has run, so 1 is never
    // heard.
    facebook_->getFriends([&](bool) { friendsHeard.push_back(2); }, false);
    driver_->step();
    EXPECT_EQ(friendsHeard, std::vector<int>{2});
}

TEST_F(FacebookTest, LoginAndShare)
{
    social_->loggedIn = false;
    std::vector<bool> heard;
    facebook_->login([&](bool ok) { heard.push_back(ok); });
    driver_->step();
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_TRUE(facebook_->isLoggedIn());
    ASSERT_EQ(social_->logins.size(), 1u);
    EXPECT_EQ(social_->logins[0], (std::vector<std::string>{"public_profile", "user_friends"}));

    facebook_->share(FacebookShareType::LEVEL_UP, 12);
    // A share type without a text of its own is still sent, with an empty title.
    facebook_->share(static_cast<FacebookShareType>(5), 1);
    ASSERT_EQ(social_->shares.size(), 2u);
    EXPECT_EQ(social_->shares[0].type, sdkbox::FBShareType::LINK);
    EXPECT_EQ(social_->shares[0].title, "I upgraded to level 12!");
    EXPECT_EQ(social_->shares[0].text, "Now to challenge me and beyond me!");
    EXPECT_FALSE(social_->shares[0].image.empty());
    EXPECT_FALSE(social_->shares[0].link.empty());
    EXPECT_EQ(social_->shares[1].title, "");
    // Cleared so that the message found below comes from the next frame and not from the setup.
    driver_->logs().clear();
    driver_->step();
    EXPECT_TRUE(driver_->logs().contains("onSharedSuccess:scripted"));
}

TEST_F(FacebookTest, WithoutASocialNetworkLoginFailsAndRequestsAnswerEmpty)
{
    sdkbox::PluginFacebook::setSocialNetwork(nullptr);
    std::vector<bool> heard;
    facebook_->login([&](bool ok) { heard.push_back(ok); });
    // Neither call may be left hanging without a network: both callbacks hear false after a single
    // frame.
    facebook_->getMyInfo([&](bool ok) { heard.push_back(ok); }, false);
    driver_->step();
    EXPECT_EQ(heard, (std::vector<bool>{false, false}));
    EXPECT_FALSE(facebook_->isLoggedIn());
}

} // namespace
