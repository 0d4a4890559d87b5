#pragma once

#include <memory>

namespace games {
class LocalGamesService;
}

namespace plugins {

// Installs what a phone would provide, desktop style: the host activity
// (settings from the environment), its local games service and the ad kit.
// The games service is returned so the program can record challenge speeds.
std::shared_ptr<games::LocalGamesService> installDesktopStandIns();
void uninstallStandIns();

} // namespace plugins
