#pragma once

namespace host {

// True while an interface other than loopback is up and running with an
// IPv4 or IPv6 address.
bool hasNetworkInterfaceUp();

} // namespace host
