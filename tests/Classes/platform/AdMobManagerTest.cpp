/*
 * Drives AdMobManager from both sides: a ScriptedAdPlugin plays the ad kit and a Screen listens
 * for video availability. Events enter through the plugin's fire methods, and the results are read
 * from its call counts, the Screen's heard list and the coins and messages in FakeGameState. Waits
 * run on the frames that driver_ steps, so a test can stop just before and just after a deadline.
 * The manager is a shared instance that outlives each test, and the init in SetUp clears what an
 * earlier one left.
 */
#include "platform/AdMobManager.h"

#include "FakeGameState.h"
#include "engine/base/Log.h"
#include "engine/testing/HeadlessDriver.h"
#include "plugins/ads/ScriptedAdPlugin.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using ads::ScriptedAdPlugin;
using Outcome = ScriptedAdPlugin::CacheOutcome;

class AdMobManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        plugin_ = std::make_shared<ScriptedAdPlugin>();
        // The plugin has to be current before init, because init sets up the current plugin and
        // registers the manager as its listener.
        ads::AdPlugin::setCurrent(plugin_);
        manager_->init();
    }
    void TearDown() override
    {
        plugin_->setListener(nullptr);
        ads::AdPlugin::setCurrent(nullptr);
        engine::Log::setStderrEnabled(true);
    }

    // A screen that follows video availability.
    struct Screen {
        // The answers in order of arrival, beginning with the one given inside follow. The
        // callback captures this, so it must not be called once the Screen is gone.
        std::vector<bool> heard;
        void follow(AdMobManager* manager)
        {
            manager->setVideoAdIsLoadedListener([this](bool loaded) { heard.push_back(loaded); }, this);
        }
    };

    engine::HeadlessDriver driver_;
    FakeGameState game_;
    std::shared_ptr<ScriptedAdPlugin> plugin_;
    AdMobManager* manager_ = AdMobManager::getInstance();
};

TEST_F(AdMobManagerTest, InitSetsUpTheKitAndBecomesItsListener)
{
    EXPECT_EQ(plugin_->countCalls("init"), 1);
    EXPECT_EQ(plugin_->listener(), manager_);
    EXPECT_FALSE(manager_->isVideoLoaded());
}

TEST_F(AdMobManagerTest, AVideoLoadsIsShownAndPaysOnce)
{
    Screen screen;
    screen.follow(manager_);
    EXPECT_EQ(screen.heard, std::vector<bool>{false}); // told at once

    EXPECT_FALSE(manager_->showVideoAd()); // nothing loaded yet
    EXPECT_EQ(plugin_->countCalls("show rewarded"), 0);

    plugin_->fireReceive("rewarded");
    EXPECT_TRUE(manager_->isVideoLoaded());
    EXPECT_EQ(screen.heard, (std::vector<bool>{false, true}));

    plugin_->scriptShow({true, 1.0f});
    EXPECT_TRUE(manager_->showVideoAd());
    EXPECT_EQ(plugin_->countCalls("show rewarded"), 1);
    EXPECT_FALSE(manager_->isVideoLoaded());
    EXPECT_EQ(screen.heard.size(), 2u);    // showing tells nobody
    EXPECT_FALSE(manager_->showVideoAd()); // the shown video is gone

    // The scripted reward is due 1.0 s after the show, so 1.1 s gets past it. The listener hears
    // false with the reward, although isVideoLoaded already turned false at the show.
    driver_.stepSeconds(1.1f);
    EXPECT_EQ(game_.coins, 100);
    EXPECT_EQ(game_.messages, std::vector<std::string>{"You get 100 coins."});
    EXPECT_EQ(screen.heard, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(plugin_->countCalls("cache rewarded"), 1); // the next one is asked for
}

TEST_F(AdMobManagerTest, EveryRewardPaysAndOtherPlacementsPayNothing)
{
    game_.translations["You get %d coins."] = "Du bekommst %d Münzen.";
    plugin_->fireReward("rewarded");
    plugin_->fireReward("rewarded");
    EXPECT_EQ(game_.coins, 200);
    EXPECT_EQ(game_.messages,
              (std::vector<std::string>{"Du bekommst 100 Münzen.", "Du bekommst 100 Münzen."}));

    // Both events carry a placement name, and the manager acts on "rewarded" alone here: a banner
    // neither pays nor counts as a loaded video.
    plugin_->fireReward("banner");
    plugin_->fireReceive("banner");
    EXPECT_EQ(game_.coins, 200);
    EXPECT_FALSE(manager_->isVideoLoaded());
}

TEST_F(AdMobManagerTest, ATranslationIsNeverUsedAsAFormat)
{
    game_.translations["You get %d coins."] = "%s%s%n got %d";
    plugin_->fireReward("rewarded");
    // Just the %d is swapped for the number, as plain text. Passed to a printf-style call, the %s
    // and %n would read arguments that are not there.
    EXPECT_EQ(game_.messages, std::vector<std::string>{"%s%s%n got 100"});
}

TEST_F(AdMobManagerTest, AFailedLoadIsAskedForAgainOnceTenSecondsLater)
{
    plugin_->fireFailure("rewarded", "no fill");
    // The first failure sets the reload for 10 s. The second comes at 5 s, the check at 9.9 s
    // finds no request, and the one at 10.1 s finds it. Had the second failure restarted the wait,
    // the request would come at 15 s.
    driver_.stepSeconds(5.0f);
    plugin_->fireFailure("banner", "no fill"); // a second failure while the reload waits
    driver_.stepSeconds(4.9f);
    EXPECT_EQ(plugin_->countCalls("cache rewarded"), 0);
    driver_.stepSeconds(0.2f);
    EXPECT_EQ(plugin_->countCalls("cache rewarded"), 1); // from the first failure's 10 s
    driver_.stepSeconds(30.0f);
    EXPECT_EQ(plugin_->countCalls("cache rewarded"), 1); // it ran once
    EXPECT_TRUE(driver_.logs().contains("加载视频失败：banner：no fill"));

    // The reload's own failure starts the next wait.
    plugin_->scriptCache({Outcome::Kind::Fail, 0.5f, "still no fill"});
    plugin_->fireFailure("rewarded", "no fill");
    driver_.stepSeconds(10.1f);
    // The second reload runs at 10 s and fails 0.5 s later, which sets the third for about 20.5 s.
    // The steps add up to 20.6 s, so the total count is 3.
    driver_.stepSeconds(10.5f);
    EXPECT_EQ(plugin_->countCalls("cache rewarded"), 3);
}

TEST_F(AdMobManagerTest, ALoadDuringThePendingReloadDoesNotCancelIt)
{
    Screen screen;
    screen.follow(manager_);
    plugin_->scriptCache({Outcome::Kind::Load, 1.0f, ""});
    plugin_->fireFailure("rewarded", "timeout");
    driver_.stepSeconds(3.0f);
    plugin_->fireReceive("rewarded");
    EXPECT_EQ(screen.heard, (std::vector<bool>{false, true}));
    // The reload set at 0 s still runs at 10 s despite the video received at 3 s. Its scripted
    // load takes 1 s, so the second true is heard at about 11 s.
    driver_.stepSeconds(7.1f);
    EXPECT_EQ(plugin_->countCalls("cache rewarded"), 1);
    driver_.stepSeconds(1.1f);
    EXPECT_EQ(screen.heard, (std::vector<bool>{false, true, true}));
}

TEST_F(AdMobManagerTest, AScreenClearsTheSlotOnlyWhileItHoldsIt)
{
    Screen mainScene;
    Screen dialog;
    mainScene.follow(manager_);
    plugin_->fireReceive("rewarded");
    dialog.follow(manager_); // opens over the main scene and takes the slot
    EXPECT_EQ(dialog.heard, std::vector<bool>{true});

    mainScene.follow(manager_); // the next scene registers before the dialog's screen leaves
    // Removal compares the owner. The main scene holds the slot again by now, so the dialog's late
    // goodbye leaves it registered and it still hears the false that comes with the reward.
    manager_->removeVideoAdIsLoadedListener(&dialog);
    plugin_->fireReward("rewarded");
    EXPECT_EQ(mainScene.heard, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(dialog.heard, std::vector<bool>{true});

    manager_->removeVideoAdIsLoadedListener(&mainScene);
    plugin_->fireReceive("rewarded");
    EXPECT_EQ(mainScene.heard.size(), 4u);
}

TEST_F(AdMobManagerTest, InitClearsTheStateOfAnEarlierRun)
{
    Screen screen;
    plugin_->fireReceive("rewarded");
    screen.follow(manager_);
    manager_->init();
    EXPECT_FALSE(manager_->isVideoLoaded());
    plugin_->fireReceive("rewarded");
    EXPECT_EQ(screen.heard, std::vector<bool>{true}); // the listener went with init
}

} // namespace
