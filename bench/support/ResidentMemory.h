#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace benchsupport {

// The process's resident memory in kB, from /proc (0 where it is not there).
inline long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

} // namespace benchsupport
