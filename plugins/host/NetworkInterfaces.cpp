/*
 * Scans the system's address list for an interface that could carry traffic beyond this machine.
 */
#include "plugins/host/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace host {

bool hasNetworkInterfaceUp()
{
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        return false;
    }
    bool found = false;
    // The loop ends through `found` rather than a return, so the list is freed after a match too.
    for (const ifaddrs* entry = interfaces; entry && !found; entry = entry->ifa_next) {
        // An entry may have no address, and the family below is read through this pointer.
        if (!entry->ifa_addr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(interfaces);
    return found;
}

} // namespace host
