/*
 * Runs the proxy as a child process, steers it with signals and learns what it did by reading its
 * log file back. A signal carries no answer, so heal and breakAll wait for the matching mode line
 * in the log. start has to come first: without a running process, stop, heal and breakAll return
 * without doing anything.
 */
#include "integration/faults/FaultProxy.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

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
    // An empty status means a signal ended the proxy; it differs from 0 too, so it fails the test
    // like a bad exit code.
    if (status != std::optional<int>(0)) {
        ADD_FAILURE() << "the fault proxy ended with " << (status ? std::to_string(*status) : "a signal")
                      << "; its log:\n"
                      << log();
    }
}

void FaultProxy::heal()
{
    signalAndWait(SIGUSR1, "mode: healed");
}

void FaultProxy::breakAll()
{
    signalAndWait(SIGUSR2, "mode: broken");
}

void FaultProxy::signalAndWait(int signal, const std::string& line)
{
    if (!process_.running()) {
        return;
    }
    auto seen = [&] {
        const std::string text = log();
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
            ++count;
        }
        return count;
    };
    // Counted before the signal goes out, because an earlier call may have left the same line: a
    // second breakAll waits for the count to go from 1 to 2.
    const size_t before = seen();
    kill(process_.pid(), signal);
    // The deadline only ends a hung proxy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen() == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(seen(), before) << "the proxy never took in the signal; its log:\n" << log();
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
    // "connection 1: cut" counts, while "connection 1: cut from now on" and lines with " bytes "
    // do not, so one connection broken midway still gives 1.
    for (std::string line; std::getline(lines, line);) {
        // "connection N: <fault>" opens each; later lines say how it ended.
        if (line.rfind("connection ", 0) == 0 && line.find(" bytes ") == std::string::npos &&
            line.find("from now on") == std::string::npos) {
            ++count;
        }
    }
    return count;
}

} // namespace integration
