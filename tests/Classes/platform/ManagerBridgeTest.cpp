/*
 * Runs host callbacks and the video reward through ManagerBridge's own Manager hooks and checks
 * what Manager holds afterwards. SetUp installs those hooks and keeps the ones it replaced, and
 * TearDown puts them back, because hooks outlive a test.
 */
#include "platform/ManagerBridge.h"

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/testing/HeadlessDriver.h"
#include "platform/HostCallbacks.h"
#include "platform/VideoReward.h"
#include "state/Manager.h"

#include <gtest/gtest.h>

namespace {

// The bridge as the game runs it: straight into Manager's stored state.
class ManagerBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        previous_ = ManagerBridge::setHooks(ManagerBridge::managerHooks());
    }
    void TearDown() override
    {
        ManagerBridge::setHooks(previous_);
        engine::Log::setStderrEnabled(true);
    }

    engine::HeadlessDriver driver_;
    ManagerHooks previous_;
};

TEST_F(ManagerBridgeTest, HostRankingEntriesLandInTheStoredRanking)
{
    HostCallbacks::setPlayerInfo(3, std::string("/pics/3.png"), std::string("李雷"), 4200);
    HostCallbacks::setPlayerPictureFilePath(3, std::string("/pics/3b.png"));
    // Player number 3 is read at index 2, as numbers start at 1 and indexes at 0. The later
    // picture path replaced the first one and left name and speed alone.
    const SpeedRankingInfo stored = Manager::getSpeedRankingInfo(2);
    EXPECT_EQ(stored.number, 3);
    EXPECT_EQ(stored.picturePath, "/pics/3b.png");
    EXPECT_EQ(stored.name, "李雷");
    EXPECT_EQ(stored.speed, 4200);

    // Numbers outside the ranking must not cause any write, so the write counter is compared
    // instead of single entries.
    const uint64_t writes = engine::UserDefault::getInstance().writeCount();
    HostCallbacks::setPlayerInfo(-41, std::string("x"), std::string("y"), 1);
    HostCallbacks::setPlayerInfo(11, std::string("x"), std::string("y"), 1);
    EXPECT_EQ(engine::UserDefault::getInstance().writeCount(), writes);
}

TEST_F(ManagerBridgeTest, AWatchedVideoAddsAHundredStoredCoins)
{
    const int before = Manager::getCoinNumber();
    VideoReward::pay();
    EXPECT_EQ(Manager::getCoinNumber(), before + 100);
}

} // namespace
