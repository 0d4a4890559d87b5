/*
 * Fills the program-wide host and ad plugin slots with desktop versions, and empties them again.
 */
#include "plugins/DesktopStandIns.h"

#include "plugins/ads/AdPlugin.h"
#include "plugins/ads/DesktopAdPlugin.h"
#include "plugins/games/LocalGamesService.h"
#include "plugins/host/DesktopHost.h"
#include "plugins/host/HostActivity.h"

namespace plugins {

std::shared_ptr<games::LocalGamesService> installDesktopStandIns()
{
    // The host and the caller share this one service, so speeds recorded by the caller show up in
    // what the host serves.
    auto gamesService = std::make_shared<games::LocalGamesService>();
    host::HostActivityClass::setInstance(
        std::make_shared<host::DesktopHost>(host::DesktopHost::Options::fromEnvironment(), gamesService));
    ads::AdPlugin::setCurrent(std::make_shared<ads::DesktopAdPlugin>());
    return gamesService;
}

void uninstallStandIns()
{
    ads::AdPlugin::setCurrent(nullptr);
    host::HostActivityClass::setInstance(nullptr);
}

} // namespace plugins
