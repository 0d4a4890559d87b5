/*
 * Drives the desktop ad plugin through loading, showing, rewarding and dismissing a video, on
 * simulated time from a headless driver. A recording listener turns each report into a short text,
 * so a test can compare the whole sequence at once. Loading has to finish before show() has any
 * effect, so the tests call init() or cache() and then step the clock past the loading time. The
 * video lives as a layer in the running scene while it counts down.
 */
#include "plugins/ads/DesktopAdPlugin.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/testing/HeadlessDriver.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Writes down every report of the kit, in order.
class RecordingListener : public ads::AdListener {
public:
    void adViewDidReceiveAd(const std::string& name) override { events.push_back("receive " + name); }
    // The error text is dropped, so tests depend on which placement failed and not on the wording.
    void adViewDidFailToReceiveAdWithError(const std::string& name, const std::string&) override
    {
        events.push_back("fail " + name);
    }
    void adViewWillPresentScreen(const std::string& name) override { events.push_back("present " + name); }
    // The two dismissal reports differ by one ending: "dismissed" is written when the screen has
    // gone, and "dismiss" when it is about to go.
    void adViewDidDismissScreen(const std::string& name) override { events.push_back("dismissed " + name); }
    void adViewWillDismissScreen(const std::string& name) override { events.push_back("dismiss " + name); }
    void adViewWillLeaveApplication(const std::string& name) override { events.push_back("leave " + name); }
    void reward(const std::string& name, const std::string&, double) override
    {
        events.push_back("reward " + name);
    }

    std::vector<std::string> events;
};

class DesktopAdPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        scene_ = engine::Scene::create();
        // A scene has to be running before anything is shown, because the video is added to it as
        // a child.
        driver_.runScene(scene_);
        plugin_.setListener(&listener_);
    }
    void TearDown() override { engine::Log::setStderrEnabled(true); }

    engine::HeadlessDriver driver_;
    engine::Scene* scene_ = nullptr;
    // The tests' times follow from these options: a video takes 2 seconds to load and then plays
    // for 4, and "rewarded" is the only placement known.
    ads::DesktopAdPlugin plugin_{ads::DesktopAdPlugin::Options{2.0f, 4.0f, "rewarded"}};
    RecordingListener listener_;
};

TEST_F(DesktopAdPluginTest, AVideoIsReadyAFewSecondsAfterInit)
{
    plugin_.init();
    // The two steps lie on either side of the 2 second load: nothing is ready at 1.9, and the
    // video is there at 2.1.
    driver_.stepSeconds(1.9f);
    EXPECT_FALSE(plugin_.isAvailable("rewarded"));
    EXPECT_TRUE(listener_.events.empty());
    driver_.stepSeconds(0.2f);
    EXPECT_TRUE(plugin_.isAvailable("rewarded"));
    EXPECT_FALSE(plugin_.isAvailable("banner"));
    EXPECT_EQ(listener_.events, std::vector<std::string>{"receive rewarded"});

    plugin_.cache("rewarded"); // already loaded: nothing more
    plugin_.cache("banner");   // no such placement
    driver_.stepSeconds(3.0f);
    EXPECT_EQ(listener_.events, (std::vector<std::string>{"receive rewarded", "fail banner"}));
}

TEST_F(DesktopAdPluginTest, ShowingCoversTheSceneCountsDownThenRewardsAndDismisses)
{
    int touchesBeneath = 0;
    // This listener claims each touch that gets through to the scene, so the counter shows whether
    // the video let one pass.
    auto* beneath = engine::EventListenerTouchOneByOne::create();
    beneath->onTouchBegan = [&touchesBeneath](engine::Touch*, engine::Event*) {
        ++touchesBeneath;
        return true;
    };
    scene_->getEventDispatcher().addEventListenerWithSceneGraphPriority(beneath, scene_);

    plugin_.show("rewarded"); // nothing loaded: nothing shown
    EXPECT_EQ(plugin_.getPlayingVideo(), nullptr);

    plugin_.cache("rewarded");
    driver_.stepSeconds(2.1f);
    plugin_.show("rewarded");
    ads::VideoLayer* video = plugin_.getPlayingVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getParent(), scene_);
    EXPECT_EQ(video->getLocalZOrder(), ads::VideoLayer::kZOrder);
    // Showing uses up the loaded video; another one has to be loaded before the next show.
    EXPECT_FALSE(plugin_.isAvailable("rewarded"));
    EXPECT_EQ(listener_.events.back(), "present rewarded");

    driver_.tap(engine::Vec2(360.0f, 640.0f));
    EXPECT_EQ(touchesBeneath, 0); // the video takes every touch
    const float fullWidth = video->getCountdownBar()->getContentSize().width;
    driver_.stepSeconds(2.0f);
    // After 2 of the 4 seconds the bar should be near half its width. The limits of 0.6 of the
    // width and 1.5 seconds leave room for whole frames, which need not add up to exactly 2
    // seconds.
    EXPECT_LT(video->getCountdownBar()->getContentSize().width, fullWidth * 0.6f);
    EXPECT_GT(video->getRemainingSeconds(), 1.5f);

    // Together with the 2.0 seconds before, this makes 4.1, just past the end of the video.
    driver_.stepSeconds(2.1f);
    EXPECT_EQ(plugin_.getPlayingVideo(), nullptr);
    EXPECT_TRUE(scene_->getChildren().empty());
    // The order is part of the contract: the reward comes before both dismissal reports, so the
    // game has already granted it when the screen closes.
    EXPECT_EQ(listener_.events,
              (std::vector<std::string>{"receive rewarded", "present rewarded", "reward rewarded",
                                        "dismiss rewarded", "dismissed rewarded"}));
}

TEST_F(DesktopAdPluginTest, AVideoEndsAndRewardsAlsoWhenTheSceneChangesUnderIt)
{
    plugin_.cache("rewarded");
    driver_.stepSeconds(2.1f);
    plugin_.show("rewarded");
    // The video was added to the scene that is replaced here. Its end must not depend on that
    // scene still running, or the player would lose the reward.
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    driver_.stepSeconds(4.1f);
    EXPECT_EQ(listener_.events.back(), "dismissed rewarded");
    // Exactly one reward: the change of scene may neither swallow it nor cause a second one when
    // the time runs out.
    EXPECT_EQ(std::count(listener_.events.begin(), listener_.events.end(), "reward rewarded"), 1);
}

} // namespace
