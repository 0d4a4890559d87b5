#include "integration/faults/FaultProxy.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

namespace integration {

bool FaultProxy::start(int targetPort, const std::vector<std::string>& fault)
{
    std::vector<std::string> args{"--target-port", std::to_string(targetPort), "--log",
                                  folder_.file("proxy.log")};
    args.insert(args.end(), fault.begin(), fault.end());
    return process_.start(std::string(ARPENWELL_BINARY_DIR) + "/tools/faultproxy/faultproxy", args);
}

void FaultProxy::stop()
{
    if (!process_.running()) {
        return;
    }
    const std::optional<int> status = process_.stop();
    if (status != std::optional<int>(0)) {
        ADD_FAILURE() << "the fault proxy ended with " << (status ? std::to_string(*status) : "a signal")
                      << "; its log:\n"
                      << log();
    }
}

void FaultProxy::heal()
{
    if (process_.running()) {
        kill(process_.pid(), SIGUSR1);
    }
}

void FaultProxy::breakAll()
{
    if (process_.running()) {
        kill(process_.pid(), SIGUSR2);
    }
}

std::string FaultProxy::log() const
{
    std::ifstream in(folder_.file("proxy.log"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int FaultProxy::connections() const
{
    std::istringstream lines(log());
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // "connection N: <fault>" opens each; later lines say how it ended.
        if (line.find(" bytes ") == std::string::npos && line.find("from now on") == std::string::npos) {
            ++count;
        }
    }
    return count;
}

} // namespace integration
