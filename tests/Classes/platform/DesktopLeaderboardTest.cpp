/*
 * Follows a sign-in through the real desktop host, not a scripted one: speeds recorded in a
 * LocalGamesService end up in the ranking that FakeGameState holds. The service, the host and the
 * callbacks must be in place before login, and frames must be stepped after it for the answers to
 * arrive.
 */
#include "FakeGameState.h"
#include "engine/base/Log.h"
#include "engine/testing/HeadlessDriver.h"
#include "platform/HostCallbacks.h"
#include "platform/JniManager.h"
#include "platform/LeaderboardManager.h"
#include "plugins/games/LocalGamesService.h"
#include "plugins/host/DesktopHost.h"
#include "plugins/host/NativeCallbacks.h"

#include <gtest/gtest.h>

namespace {

// The desktop program's whole road: the game asks the desktop host, whose
// games service answers through the native callbacks into the stored ranking.
TEST(DesktopLeaderboardTest, SignInFetchesTheLocalBestSpeedsIntoTheRanking)
{
    engine::Log::setStderrEnabled(false);
    engine::HeadlessDriver driver;
    FakeGameState game;
    auto service = std::make_shared<games::LocalGamesService>();
    service->recordSpeed("me", 3100);
    service->recordSpeed("me", 5200);
    host::DesktopHost::Options options;
    options.networkAvailable = true;
    host::HostActivityClass::setInstance(std::make_shared<host::DesktopHost>(options, service));
    HostCallbacks::install();

    EXPECT_TRUE(JniManager().isConnectionAvailable());
    EXPECT_EQ(JniManager().getUniqueIdentifier().size(), 32u);
    LeaderboardManager::getInstance()->login(LeaderboardManager::Platform::GamesService);
    driver.step(3);
    EXPECT_TRUE(LeaderboardManager::getInstance()->isSignedIn());
    // The speeds were recorded slowest first, so 5200 in front shows that they were ranked. Number
    // 1 is stored under index 0, and two speeds leave index 2 unwritten.
    EXPECT_EQ(game.ranking[0].number, 1);
    EXPECT_EQ(game.ranking[0].speed, 5200);
    EXPECT_EQ(game.ranking[1].speed, 3100);
    EXPECT_EQ(game.ranking.count(2), 0u);

    host::unregisterNativeCallbacks();
    host::HostActivityClass::setInstance(nullptr);
    engine::Log::setStderrEnabled(true);
}

} // namespace
