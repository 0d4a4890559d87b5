/*
 * Checks what the game does with calls from the host: ranking entries, pictures, sign-in and video
 * events. Calls made on HostCallbacks directly take effect at once, while those made through
 * host::native wait for a frame, so these tests step the driver before looking. The outcome is
 * read from FakeGameState, the call counts of TestHost and the shared managers. The host must be
 * set and the callbacks installed before a test begins, and TearDown undoes both so that nothing
 * reaches a finished test.
 */
#include "platform/HostCallbacks.h"

#include "FakeGameState.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"
#include "platform/LeaderboardManager.h"
#include "platform/VungleManager.h"
#include "plugins/host/NativeCallbacks.h"
#include "plugins/host/TestHost.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

class HostCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        host_ = std::make_shared<host::TestHost>();
        host::HostActivityClass::setInstance(host_);
        HostCallbacks::install();
        LeaderboardManager::getInstance()->takeFreshListStart(); // no request left from another test
    }
    void TearDown() override
    {
        host::unregisterNativeCallbacks();
        host::HostActivityClass::setInstance(nullptr);
        engine::Log::setStderrEnabled(true);
    }

    static SpeedRankingInfo entry(int number, std::string picture, std::string name, int speed)
    {
        SpeedRankingInfo info;
        info.number = number;
        info.picturePath = std::move(picture);
        info.name = std::move(name);
        info.speed = speed;
        return info;
    }

    engine::HeadlessDriver driver_;
    FakeGameState game_;
    std::shared_ptr<host::TestHost> host_;
};

TEST_F(HostCallbacksTest, HostStringsArriveAsTheirUtf8BytesUpToTheFirstZero)
{
    EXPECT_EQ(jstringTostring(std::nullopt), "");
    EXPECT_EQ(jstringTostring(std::string()), "");
    EXPECT_EQ(jstringTostring(std::string("Zoë 李 🎹")), "Zoë 李 🎹");
    // The length 8 is given because std::string would otherwise stop at the zero by itself, and
    // the conversion would have nothing to cut.
    EXPECT_EQ(jstringTostring(std::string("cut\0here", 8)), "cut");
}

TEST_F(HostCallbacksTest, RankingEntriesAreStoredUnderNumberMinusOne)
{
    HostCallbacks::setPlayerInfo(1, std::string("/pics/1.png"), std::string("李雷"), 4321);
    // 10 is the last number accepted and lands at index 9. Strings the host leaves out are stored
    // as empty ones.
    HostCallbacks::setPlayerInfo(10, std::nullopt, std::nullopt, 900);
    EXPECT_EQ(game_.ranking[0], entry(1, "/pics/1.png", "李雷", 4321));
    EXPECT_EQ(game_.ranking[9], entry(10, "", "", 900));

    // Only the picture changes: the name, number and speed of the stored entry are read back and
    // kept.
    HostCallbacks::setPlayerPictureFilePath(1, std::string("/pics/new.png"));
    EXPECT_EQ(game_.ranking[0], entry(1, "/pics/new.png", "李雷", 4321));
    // A picture before its entry: kept beside number 0, so the row stays absent.
    HostCallbacks::setPlayerPictureFilePath(4, std::string("/pics/4.png"));
    EXPECT_EQ(game_.ranking[3], entry(0, "/pics/4.png", "", 0));
}

TEST_F(HostCallbacksTest, NumbersOutsideOneToTenChangeNothing)
{
    // The values next to both ends and the extremes of int. The range has to be tested before one
    // is taken off, since INT_MIN minus one overflows.
    for (const int32_t number : {0, 11, -1, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(number);
        HostCallbacks::setPlayerInfo(number, std::string("p"), std::string("n"), 5);
        HostCallbacks::setPlayerPictureFilePath(number, std::string("p"));
    }
    EXPECT_EQ(game_.rankingWrites, 0);
    EXPECT_TRUE(game_.ranking.empty());
}

TEST_F(HostCallbacksTest, AHostVideoPaysATenthOfASecondAfterItEnds)
{
    engine::Scene* scene = engine::Scene::create();
    driver_.runScene(scene);
    host::native::vungleVideoStart();
    host::native::vungleVideoEnd();
    driver_.step(); // the host's call arrives
    EXPECT_TRUE(driver_.logs().contains("startPlayVideo"));
    // Payment is due 0.1 s after the end arrives. At 0.05 s nothing has been paid, and at 0.15 s
    // the 100 coins are there.
    driver_.stepSeconds(0.05f);
    EXPECT_EQ(game_.coins, 0);
    driver_.stepSeconds(0.1f);
    EXPECT_EQ(game_.coins, 100);
    EXPECT_EQ(game_.messages, std::vector<std::string>{"You get 100 coins."});
}

TEST_F(HostCallbacksTest, AHostVideoPaysEvenWhenTheSceneChangesBeforePayment)
{
    driver_.runScene(engine::Scene::create());
    HostCallbacks::vungleVideoEnd();
    HostCallbacks::vungleVideoEnd(); // two videos in a row pay twice
    // The scene is replaced while both payments are still waiting, so a payment timer tied to the
    // old scene would be lost with it.
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    driver_.stepSeconds(0.2f);
    EXPECT_EQ(game_.coins, 200);
}

TEST_F(HostCallbacksTest, VideoAvailabilityIsKeptAsTheHostSaysIt)
{
    // The host sends a byte, and any value but 0 means loaded; 255 would fail a comparison with 1.
    for (const uint8_t loaded : {uint8_t{1}, uint8_t{0}, uint8_t{255}}) {
        HostCallbacks::vungleSetIsVideoLoaded(loaded);
        EXPECT_EQ(VungleManager::getInstance()->videoLoaded, loaded != 0);
    }
}

TEST_F(HostCallbacksTest, SignInThenTheTopTenReplaceTheStoredRanking)
{
    LeaderboardManager* leaderboard = LeaderboardManager::getInstance();
    // An older, longer list is stored.
    for (int number = 1; number <= 10; ++number) {
        game_.ranking[number - 1] = entry(number, "", "old", 100 * number);
    }
    // The value 2 matches neither of the two platforms used below, so the host is not asked to
    // sign in.
    leaderboard->login(static_cast<LeaderboardManager::Platform>(2)); // not a games service
    EXPECT_EQ(host_->callCount("GPLogin"), 0);
    leaderboard->login(LeaderboardManager::Platform::GamesService);
    leaderboard->login(LeaderboardManager::Platform::GamesServiceAlternate);
    EXPECT_EQ(host_->callCount("GPLogin"), 2);

    // The host answers the top-ten request with three entries.
    host_->setAction("getTopTenSpeedPlayerInLeaderboard", [](const std::vector<std::string>&) {
        host::native::setPlayerInfo(1, std::string(), std::string("ann"), 9000);
        host::native::setPlayerInfo(2, std::string(), std::string("bo"), 8000);
        host::native::setPlayerInfo(3, std::string(), std::string("cy"), 7000);
        // Sent after the entry for number 2, so it joins that row and leaves its name and speed as
        // they are.
        host::native::setPlayerPictureFilePath(2, std::string("/pics/bo.png"));
    });
    host::native::loginSuccess();
    // Two frames are needed: the first delivers loginSuccess, which asks for the top ten, and the
    // entries sent in answer wait for the second.
    driver_.step(2); // the sign-in, then the entries the host sent from it
    EXPECT_TRUE(leaderboard->isSignedIn());
    EXPECT_EQ(host_->callCount("getTopTenSpeedPlayerInLeaderboard"), 1);
    EXPECT_EQ(game_.ranking[0], entry(1, "", "ann", 9000));
    EXPECT_EQ(game_.ranking[1], entry(2, "/pics/bo.png", "bo", 8000));
    EXPECT_EQ(game_.ranking[2], entry(3, "", "cy", 7000));
    for (int index = 3; index < 10; ++index) {
        EXPECT_EQ(game_.ranking[index].number, 0) << index; // the stale rows are gone
    }

    // Entries the host sends later, unasked, change only themselves.
    HostCallbacks::setPlayerInfo(5, std::nullopt, std::string("eve"), 500);
    EXPECT_EQ(game_.ranking[0].name, "ann");
    EXPECT_EQ(game_.ranking[4].name, "eve");
}

TEST_F(HostCallbacksTest, AHostThatNeverAnswersLeavesTheRankingAsItWas)
{
    game_.ranking[0] = entry(1, "", "kept", 1234);
    // Signing in asks for the top ten but leaves the stored rows alone. Clearing waits for the
    // first entry of the answer, and this host sends none, so not even one write may happen.
    LeaderboardManager::getInstance()->loginSuccess();
    driver_.step();
    EXPECT_EQ(game_.ranking[0], entry(1, "", "kept", 1234));
    EXPECT_EQ(game_.rankingWrites, 0);
}

} // namespace
