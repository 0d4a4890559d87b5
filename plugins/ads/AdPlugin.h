#pragma once

#include "plugins/ads/AdListener.h"

#include <memory>
#include <string>

namespace ads {

// The ad kit: videos by placement name, loaded with cache and played with
// show; results go to one listener on the main thread. Main thread only.
class AdPlugin {
public:
    virtual ~AdPlugin() = default;

    virtual void init() = 0;
    // The listener must outlive the plugin's use of it; null stops the reports.
    virtual void setListener(AdListener* listener) = 0;
    virtual bool isAvailable(const std::string& name) const = 0;
    virtual void show(const std::string& name) = 0;
    virtual void cache(const std::string& name) = 0;

    // The plugin in use; null while none is installed.
    static std::shared_ptr<AdPlugin> current();
    static void setCurrent(std::shared_ptr<AdPlugin> plugin);
};

} // namespace ads
