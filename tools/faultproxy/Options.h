// The command line of the fault proxy (see README.md).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace faultproxy {

enum class FaultKind {
    None,  // pass everything on
    Delay, // hold every chunk for a while, both ways
    Drop,  // accept and read, never answer nor reach the server
    Cut,   // reset both sides once so many bytes have passed
    Slow,  // pass at most so many bytes per second each way
};

struct Fault {
    FaultKind kind = FaultKind::None;
    int delayMs = 0;
    size_t cutAfterBytes = 0;
    size_t bytesPerSecond = 0;
};

struct Options {
    int listenPort = 0; // 0: a free port, printed on the listening line
    int targetPort = -1;
    Fault fault;
    int faultyConnections = -1; // the first n connections get the fault; -1 all
    std::string logFile;        // one line per connection; stdout carries only the listening line
};

// nullopt with error set when the line is malformed or incomplete.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

const char* usage();

const char* faultName(FaultKind kind);

} // namespace faultproxy
