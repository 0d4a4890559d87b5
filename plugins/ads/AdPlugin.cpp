/*
 * Keeps the installed plugin in a function-local static, and hands out shared ownership so callers
 * can outlast a replacement.
 */
#include "plugins/ads/AdPlugin.h"

namespace ads {

namespace {
std::shared_ptr<AdPlugin>& installedPlugin()
{
    static std::shared_ptr<AdPlugin> plugin;
    return plugin;
}
} // namespace

std::shared_ptr<AdPlugin> AdPlugin::current()
{
    return installedPlugin();
}

void AdPlugin::setCurrent(std::shared_ptr<AdPlugin> plugin)
{
    installedPlugin() = std::move(plugin);
}

} // namespace ads
