/*
 * Runs DesktopSocialNetwork against an account file in a private temporary folder. The fixture
 * points the FileUtils singleton's writable path there and sets it to the empty path afterwards,
 * so a test writes its account first, then builds a network and asks it for login, profile and
 * friends.
 */
#include "plugins/social/DesktopSocialNetwork.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

namespace {

using sdkbox::DesktopSocialNetwork;

class DesktopSocialNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        // mkdtemp fills in the six X's in place, so the string must be writable and afterwards
        // holds the folder's real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "arpenwell-social-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        engine::FileUtils::getInstance().setWritablePath(folder_);
    }
    void TearDown() override
    {
        engine::FileUtils::getInstance().setWritablePath("");
        // With an error_code, a failed removal does not throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        engine::Log::setStderrEnabled(true);
    }
    void writeAccount(const std::string& text)
    {
        ASSERT_TRUE(
            engine::FileUtils::getInstance().writeStringToFile(text, DesktopSocialNetwork::kDefaultFile));
    }

    std::string folder_;
};

TEST_F(DesktopSocialNetworkTest, WithoutAnAccountTheLoginFailsAndRequestsAnswerEmpty)
{
    for (const char* account : {"", "not json", R"({"user":{"name":"no id"}})", R"([1])"}) {
        // The empty entry writes no file. It has to come first, because each later entry leaves
        // its file in the folder.
        if (*account) {
            writeAccount(account);
        }
        DesktopSocialNetwork network;
        EXPECT_FALSE(network.login({"public_profile"}).ok) << account;
        EXPECT_FALSE(network.isLoggedIn());
        // Starts non-empty so that the check below proves api() cleared it.
        std::string reply = "x";
        EXPECT_TRUE(network.api("/me", "GET", {}, reply));
        EXPECT_EQ(reply, "");
    }
}

TEST_F(DesktopSocialNetworkTest, TheAccountFileGivesProfileAndFriends)
{
    // The second friend has no id and is left out, so friends() gives 1 and not 2.
    writeAccount(
        R"({"user":{"id":"1001","name":"Ada"},"friends":[{"id":"1002","name":"Ben"},{"name":"no id"}]})");
    DesktopSocialNetwork network;
    ASSERT_TRUE(network.login({"public_profile", "user_friends"}).ok);
    std::string reply;
    network.api("/me", "GET", {}, reply);
    EXPECT_EQ(nlohmann::json::parse(reply), nlohmann::json({{"id", "1001"}, {"name", "Ada"}}));
    network.api("/me", "GET", {{"fields", "friends{id,name}"}}, reply);
    EXPECT_EQ(nlohmann::json::parse(reply)["friends"]["data"],
              nlohmann::json::array({{{"id", "1002"}, {"name", "Ben"}}}));
    network.api("/other", "GET", {}, reply);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(network.friends().size(), 1u);
    std::string message;
    EXPECT_EQ(network.share(sdkbox::FBShareInfo{}, message), sdkbox::SocialNetwork::ShareResult::SUCCESS);
}

} // namespace
