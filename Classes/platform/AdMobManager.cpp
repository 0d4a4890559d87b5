/*
 * Tracks whether a rewarded video is ready and tells one listener when a video arrives or has been
 * rewarded. init registers this object with the ad plugin, whose callbacks then drive the rest: a
 * received video sets videoLoaded_, a reward clears it, asks for the next video and pays, and a
 * failure starts a timer that runs loadVideoAd.
 */
#include "platform/AdMobManager.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "platform/VideoReward.h"
#include "plugins/ads/AdPlugin.h"

namespace {
// Scheduling, the isScheduled check and unscheduling must share this key, or the limit of one
// waiting reload breaks.
constexpr const char* kReloadTimer = "loadVideoAd";
}

AdMobManager* AdMobManager::getInstance()
{
    static AdMobManager instance;
    return &instance;
}

void AdMobManager::resetInstance()
{
    getInstance()->videoListener_.reset();
    getInstance()->videoLoaded_ = false;
}

void AdMobManager::init()
{
    videoLoaded_ = false;
    videoListener_.reset();
    const std::shared_ptr<ads::AdPlugin> plugin = ads::AdPlugin::current();
    if (!plugin) {
        engine::log("AdMobManager: no ad kit is installed; no videos this run");
        return;
    }
    plugin->init();
    plugin->setListener(this);
}

bool AdMobManager::showVideoAd()
{
    const std::shared_ptr<ads::AdPlugin> plugin = ads::AdPlugin::current();
    // Asks the plugin itself rather than videoLoaded_, which just records what the callbacks last
    // reported.
    if (!plugin || !plugin->isAvailable(kPlacement)) {
        return false;
    }
    plugin->show(kPlacement);
    videoLoaded_ = false;
    return true;
}

void AdMobManager::setVideoAdIsLoadedListener(std::function<void(bool loaded)> listener, const void* owner)
{
    videoListener_.set(owner, std::move(listener));
    videoListener_(videoLoaded_);
}

void AdMobManager::removeVideoAdIsLoadedListener(const void* owner)
{
    videoListener_.clear(owner);
}

void AdMobManager::loadVideoAd(float)
{
    // The timer is removed first, so that a further failure finds none waiting and can schedule a
    // new one.
    engine::Director::getInstance().getScheduler().unschedule(kReloadTimer, this);
    if (const std::shared_ptr<ads::AdPlugin> plugin = ads::AdPlugin::current()) {
        plugin->cache(kPlacement);
    }
    engine::log("加载视频...");
}

void AdMobManager::adViewDidReceiveAd(const std::string& name)
{
    if (name != kPlacement) {
        return;
    }
    videoLoaded_ = true;
    videoListener_(true);
    engine::log("加载视频成功");
}

void AdMobManager::adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& message)
{
    engine::log("加载视频失败：%s：%s", name.c_str(), message.c_str());
    engine::Scheduler& scheduler = engine::Director::getInstance().getScheduler();
    // One reload at a time: a failure while one waits keeps its time.
    if (!scheduler.isScheduled(kReloadTimer, this)) {
        scheduler.schedule([this](float dt) { loadVideoAd(dt); }, this, kReloadSeconds, false, kReloadTimer);
    }
}

void AdMobManager::reward(const std::string& name, const std::string&, double)
{
    if (name != kPlacement) {
        return;
    }
    // Cleared before cache is called, so a load reported during that call is not overwritten with
    // false.
    videoLoaded_ = false;
    videoListener_(false);
    if (const std::shared_ptr<ads::AdPlugin> plugin = ads::AdPlugin::current()) {
        plugin->cache(kPlacement);
    }
    VideoReward::pay();
}

// This and the three screen events below change nothing: showVideoAd has already cleared the flag,
// and payment waits for reward.
void AdMobManager::adViewWillPresentScreen(const std::string&)
{
}

void AdMobManager::adViewDidDismissScreen(const std::string&)
{
}

void AdMobManager::adViewWillDismissScreen(const std::string&)
{
}

void AdMobManager::adViewWillLeaveApplication(const std::string&)
{
}
