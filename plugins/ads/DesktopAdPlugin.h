#pragma once

#include "engine/base/RefPtr.h"
#include "plugins/ads/AdPlugin.h"
#include "plugins/ads/DeferredCalls.h"
#include "plugins/ads/VideoLayer.h"

#include <set>
#include <string>

namespace ads {

// The ad kit of the desktop. Its one placement, "rewarded", is a rewarded
// video that is ready a few seconds after it is asked for (init asks by
// itself). Showing it covers the running scene with a plain video layer and
// a countdown; at its end the layer goes and the reward and the dismissal
// are reported.
class DesktopAdPlugin : public AdPlugin {
public:
    struct Options {
        float loadSeconds = 3.0f;
        float videoSeconds = 5.0f;
        std::string placement = "rewarded";
    };

    DesktopAdPlugin();
    explicit DesktopAdPlugin(Options options);
    ~DesktopAdPlugin() override;
    DesktopAdPlugin(const DesktopAdPlugin&) = delete;
    DesktopAdPlugin& operator=(const DesktopAdPlugin&) = delete;

    void init() override;
    void setListener(AdListener* listener) override { listener_ = listener; }
    bool isAvailable(const std::string& name) const override;
    void show(const std::string& name) override;
    void cache(const std::string& name) override;

    // The layer of the video playing now, or null.
    VideoLayer* getPlayingVideo() const { return playing_.get(); }

private:
    void finishVideo(const std::string& name);

    Options options_;
    AdListener* listener_ = nullptr;
    bool loading_ = false;
    bool loaded_ = false;
    engine::RefPtr<VideoLayer> playing_;
    DeferredCalls later_; // last: dropped first
};

} // namespace ads
