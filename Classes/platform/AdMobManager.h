#pragma once

#include "platform/ListenerSlot.h"
#include "plugins/ads/AdListener.h"

#include <functional>
#include <string>

// Rewarded videos from the ad kit, placement "rewarded": shows one when it
// is loaded, pays 100 coins when it has been watched, tells one screen
// whether a video is ready, and asks again 10 s after a failed load. A
// singleton never destroyed: the scheduler and the ad kit hold it by address.
class AdMobManager : public ads::AdListener {
public:
    static constexpr const char* kPlacement = "rewarded";
    static constexpr float kReloadSeconds = 10.0f;

    static AdMobManager* getInstance();
    // Back to the first-use state: no listener, no video.
    static void resetInstance();
    void init();

    // Shows the loaded video and returns true; false, doing nothing, when none is.
    bool showVideoAd();
    // The one availability listener; calls it at once with the current state.
    void setVideoAdIsLoadedListener(std::function<void(bool loaded)> listener, const void* owner);
    // Clears the listener when `owner` still holds it.
    void removeVideoAdIsLoadedListener(const void* owner);
    bool isVideoLoaded() const { return videoLoaded_; }

    // Ten seconds after a failed load.
    void loadVideoAd(float dt);

    void adViewDidReceiveAd(const std::string& name) override;
    void adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& message) override;
    void adViewWillPresentScreen(const std::string& name) override;
    void adViewDidDismissScreen(const std::string& name) override;
    void adViewWillDismissScreen(const std::string& name) override;
    void adViewWillLeaveApplication(const std::string& name) override;
    void reward(const std::string& name, const std::string& currency, double amount) override;

private:
    AdMobManager() = default;

    ListenerSlot<bool> videoListener_;
    bool videoLoaded_ = false;
};
