/*
 * Answers the game's host calls on a desktop. The constructor registers one closure per method
 * name and signature, and those closures later read the options, the cached device identifier and
 * the games service through `this`. Device, locale and network questions are answered in the
 * returned value. Games-service calls return nothing, and requests to open something else are
 * logged.
 */
#include "plugins/host/DesktopHost.h"

#include "engine/base/Log.h"
#include "plugins/games/LocalGamesService.h"
#include "plugins/host/DeviceIdentifier.h"
#include "plugins/host/Locale.h"
#include "plugins/host/NetworkInterfaces.h"

#include <cstdlib>
#include <cstring>

#ifndef ARPENWELL_VERSION
#define ARPENWELL_VERSION "0.0.0"
#endif

namespace host {

namespace {
HostValue nothing()
{
    return HostValue{};
}
} // namespace

DesktopHost::Options DesktopHost::Options::fromEnvironment()
{
    Options options;
    // Just the exact texts "0" and "1" count: "true" or "01" leaves networkAvailable unset, so the
    // interfaces decide.
    if (const char* forced = std::getenv("ARPENWELL_NETWORK")) {
        if (std::strcmp(forced, "0") == 0) {
            options.networkAvailable = false;
        } else if (std::strcmp(forced, "1") == 0) {
            options.networkAvailable = true;
        }
    }
    return options;
}

std::string DesktopHost::defaultVersion()
{
    return ARPENWELL_VERSION;
}

// The closures are kept inside this object, which cannot be copied, so the `this` they capture
// keeps naming the right host.
DesktopHost::DesktopHost(Options options, std::shared_ptr<games::LocalGamesService> gamesService)
    : options_(std::move(options)), gamesService_(std::move(gamesService))
{
    using Arguments = std::vector<std::string>;
    defineMethod("showComment", signature::kVoid, [](const Arguments&) {
        engine::log("host: a phone would open this game's rating page in the store now");
        return nothing();
    });
    defineMethod("inviteFriend", signature::kVoid, [](const Arguments&) {
        engine::log("host: a phone would open its invite-friends flow now");
        return nothing();
    });
    defineMethod("openApp", signature::kVoidWithString, [](const Arguments& arguments) {
        engine::log("host: a phone would open the app \"%s\" (or its store page) now",
                    arguments.empty() ? "" : arguments[0].c_str());
        return nothing();
    });
    defineMethod("isExistApp", signature::kBoolWithString,
                 [](const Arguments&) { return HostValue{false}; }); // no phone apps on a desktop
    defineMethod("isConnectionAvailable", signature::kBool, [this](const Arguments&) {
        // A forced false also wins over the interfaces, since value_or tests whether an answer is
        // set and not whether it is true.
        return HostValue{options_.networkAvailable.value_or(hasNetworkInterfaceUp())};
    });
    defineMethod("getCurrentLanguageIsSimplifiedChinese", signature::kBool,
                 [](const Arguments&) { return HostValue{isSimplifiedChinese(userLocale())}; });
    defineMethod("getCountryCode", signature::kString,
                 [](const Arguments&) { return HostValue{userLocale().country}; });
    defineMethod("getVersion", signature::kString,
                 [this](const Arguments&) { return HostValue{options_.version}; });
    defineMethod("getUniqueIdentifier", signature::kString, [this](const Arguments&) {
        // Loaded or made once and then kept, so the answer stays the same for the life of this
        // host even when the file could not be saved.
        if (deviceId_.empty()) {
            deviceId_ = loadOrCreateDeviceIdentifier(options_.deviceIdFileName);
        }
        return HostValue{deviceId_};
    });
    defineMethod("GPLogin", signature::kVoid, [this](const Arguments&) {
        // Without a games service the call ends here, and no sign-in callback follows.
        if (gamesService_) {
            gamesService_->signIn();
        }
        return nothing();
    });
    defineMethod("getTopTenSpeedPlayerInLeaderboard", signature::kVoid, [this](const Arguments&) {
        if (gamesService_) {
            gamesService_->requestTopTen();
        }
        return nothing();
    });
}

} // namespace host
