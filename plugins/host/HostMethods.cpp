/*
 * Lists the name and signature pairs the game looks up; TestHost builds its methods from this
 * list.
 */
#include "plugins/host/HostMethods.h"

#include "plugins/host/HostActivity.h"

namespace host {

// Lookup matches both parts exactly, so a pair here must equal the one DesktopHost passes to
// defineMethod(); a new method needs both places.
const std::vector<HostMethod>& hostMethods()
{
    static const std::vector<HostMethod> methods = {
        {"showComment", signature::kVoid},
        {"inviteFriend", signature::kVoid},
        {"GPLogin", signature::kVoid},
        {"getTopTenSpeedPlayerInLeaderboard", signature::kVoid},
        {"isConnectionAvailable", signature::kBool},
        {"getCurrentLanguageIsSimplifiedChinese", signature::kBool},
        {"isExistApp", signature::kBoolWithString},
        {"openApp", signature::kVoidWithString},
        {"getVersion", signature::kString},
        {"getUniqueIdentifier", signature::kString},
        {"getCountryCode", signature::kString},
    };
    return methods;
}

} // namespace host
