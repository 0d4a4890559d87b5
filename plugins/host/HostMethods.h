#pragma once

#include <string>
#include <vector>

namespace host {

// One instance method the game may call on the host activity.
struct HostMethodSpec {
    const char* name;
    const char* signature;
};

// Every method the game calls, with its signature.
const std::vector<HostMethodSpec>& hostMethods();

} // namespace host
