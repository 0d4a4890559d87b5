/*
 * Checks how the score server's address is built from a host name or taken as a whole URL, which
 * gains a missing final slash.
 */
#include "state/ServerSettings.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(ServerSettingsScoreTest, TheScoreServerIsPlainHttpOnPort18000UnlessSetWhole)
{
    // The setting is static, so it is kept here and put back at the end.
    const std::string original = ServerSettings::getScoreServerUrl();
    EXPECT_TRUE(std::regex_match(original, std::regex("http://[^/:]+:18000/"))) << original;
    ServerSettings::setScoreServerHost("scores.test");
    EXPECT_EQ(ServerSettings::getScoreServerUrl(), "http://scores.test:18000/");
    ServerSettings::setScoreServerUrl("http://127.0.0.1:4242");
    EXPECT_EQ(ServerSettings::getScoreServerUrl(), "http://127.0.0.1:4242/");
    ServerSettings::setScoreServerUrl(original);
}

} // namespace
