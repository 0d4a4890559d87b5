#pragma once

#include <string>
#include <vector>

namespace host {

// One instance method the game may call on the host activity.
struct HostMethod {
    const char* name;
    const char* signature;
};

// Every method the game calls, with its signature.
const std::vector<HostMethod>& hostMethods();

} // namespace host
