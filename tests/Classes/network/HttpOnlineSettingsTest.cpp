/*
 * Checks how the HTTP address is built: a host alone gains scheme, port and closing slash, while a
 * whole address gains only the slash.
 */
#include "network/HttpOnline.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(HttpOnlineSettingsTest, TheAddressIsPlainHttpOnPort18000UnlessSetWhole)
{
    const std::string original = HttpOnline::getBaseUrl();
    EXPECT_TRUE(std::regex_match(original, std::regex("http://[^/:]+:18000/"))) << original;
    HttpOnline::setServerHost("scores.test");
    EXPECT_EQ(HttpOnline::getBaseUrl(), "http://scores.test:18000/");
    HttpOnline::setBaseUrl("http://127.0.0.1:4242");
    EXPECT_EQ(HttpOnline::getBaseUrl(), "http://127.0.0.1:4242/");
    // The address is shared by the whole process, so it is put back.
    HttpOnline::setBaseUrl(original);
}

} // namespace
