/*
 * Imitates a video ad with two timers. The one started by cache turns loading_ into loaded_; show
 * uses up loaded_, puts the layer on screen and starts the other, which ends in finishVideo. The
 * listener is looked up when a timer fires, so a change made during the wait counts.
 */
#include "plugins/ads/DesktopAdPlugin.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace ads {

DesktopAdPlugin::DesktopAdPlugin() : DesktopAdPlugin(Options())
{
}

DesktopAdPlugin::DesktopAdPlugin(Options options) : options_(std::move(options))
{
}

DesktopAdPlugin::~DesktopAdPlugin()
{
    if (playing_) {
        playing_->removeFromParentAndCleanup(true); // nothing would end it any more
    }
}

void DesktopAdPlugin::init()
{
    engine::log("ads: desktop videos, placement \"%s\"", options_.placement.c_str());
    cache(options_.placement); // configured to load its placement at start
}

bool DesktopAdPlugin::isAvailable(const std::string& name) const
{
    return name == options_.placement && loaded_;
}

void DesktopAdPlugin::cache(const std::string& name)
{
    if (name != options_.placement) {
        // Deferred even without a wait, so the listener is not called from inside cache.
        later_.after(0.0f, [this, name] {
            if (listener_) {
                listener_->adViewDidFailToReceiveAdWithError(name,
                                                             "no ad unit is configured for this placement");
            }
        });
        return;
    }
    // Repeated requests merge into the load under way or the video already held, so one load
    // brings one report.
    if (loading_ || loaded_) {
        return;
    }
    loading_ = true;
    later_.after(options_.loadSeconds, [this, name] {
        loading_ = false;
        loaded_ = true;
        if (listener_) {
            listener_->adViewDidReceiveAd(name);
        }
    });
}

void DesktopAdPlugin::show(const std::string& name)
{
    // The next video may be loaded while one is playing, so being available is not enough to start
    // it.
    if (!isAvailable(name) || playing_) {
        engine::log("ads: no \"%s\" video is ready to show", name.c_str());
        return;
    }
    loaded_ = false;
    playing_ = VideoLayer::create(options_.videoSeconds);
    // Without a running scene the layer is not shown, but the timer and the reports go on.
    if (engine::Scene* scene = engine::Director::getInstance().getRunningScene(); scene && playing_) {
        scene->addChild(playing_.get(), VideoLayer::kZOrder);
    }
    if (listener_) {
        listener_->adViewWillPresentScreen(name);
    }
    // Timed here rather than by the layer, so a scene change cannot lose the end.
    later_.after(options_.videoSeconds, [this, name] { finishVideo(name); });
}

void DesktopAdPlugin::finishVideo(const std::string& name)
{
    if (listener_) {
        listener_->reward(name, "coins", 1.0);
        listener_->adViewWillDismissScreen(name);
    }
    // The layer goes before the last report, so a handler of adViewDidDismissScreen can show the
    // next video at once if one is loaded.
    if (playing_) {
        playing_->removeFromParentAndCleanup(true);
        playing_.reset();
    }
    if (listener_) {
        listener_->adViewDidDismissScreen(name);
    }
}

} // namespace ads
