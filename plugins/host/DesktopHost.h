#pragma once

#include "plugins/host/HostActivity.h"

#include <memory>
#include <optional>
#include <string>

namespace games {
class LocalGamesService;
}

namespace host {

// The host activity of the desktop program. Device facts come from the
// machine (identifier kept in the writable path, country and script from the
// user's locale, the network from the interfaces), the version from the
// build; what a phone would open (rating page, invite flow, another app) is
// only logged; the games-service calls go to the local games service.
class DesktopHost : public HostActivity {
public:
    struct Options {
        // Forces the network test's answer; unset asks the interfaces.
        std::optional<bool> networkAvailable;
        std::string deviceIdFileName = "device_identifier";
        std::string version = defaultVersion();

        // ARPENWELL_NETWORK=0 or 1 forces the network test.
        static Options fromEnvironment();
    };

    // The version of this build.
    static std::string defaultVersion();

    DesktopHost(Options options, std::shared_ptr<games::LocalGamesService> gamesService);

private:
    Options options_;
    std::shared_ptr<games::LocalGamesService> gamesService_;
    std::string deviceId_; // made on first use
};

} // namespace host
