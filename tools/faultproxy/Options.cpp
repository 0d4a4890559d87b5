/*
 * Turns the command line into an Options value and supplies the usage text and the fault names.
 * parseOptions walks the arguments from left to right, with readNumber checking each numeric value
 * and setFault claiming the single fault slot. The first mistake ends the walk with an empty
 * result and a message in error.
 */
#include "Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace faultproxy {

namespace {

// Writes out only on success; both bounds are allowed values. A null text is refused too, which is
// how a flag at the very end of the line fails.
bool readNumber(const char* text, long long min, long long max, long long& out)
{
    if (!text || !*text) {
        return false;
    }
    // strtoll reports overflow through errno and does not clear it on success, so a leftover error
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // end points at the first character not taken: "80x" stops at the x and "abc" at the a, so
    // both are refused.
    if (errno != 0 || *end != '\0' || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

bool setFault(Options& options, FaultKind kind, std::string& error)
{
    // Repeating the same fault flag fails as well, since only the presence of a kind is tested.
    if (options.fault.kind != FaultKind::None) {
        error = "only one fault at a time";
        return false;
    }
    options.fault.kind = kind;
    return true;
}

} // namespace

const char* usage()
{
    return "usage: faultproxy --target-port N [--port N] [--log FILE] [--faulty N]\n"
           "                  [--delay MS | --drop | --cut-after BYTES | --slow BYTES_PER_SECOND]\n"
           "Listens on 127.0.0.1 and passes connections on to 127.0.0.1:TARGET.\n"
           "SIGUSR1 heals (new connections pass), SIGUSR2 breaks every connection, open ones too.\n";
}

const char* faultName(FaultKind kind)
{
    switch (kind) {
    case FaultKind::None:
        return "none";
    case FaultKind::Delay:
        return "delay";
    case FaultKind::Drop:
        return "drop";
    case FaultKind::Cut:
        return "cut";
    case FaultKind::Slow:
        return "slow";
    }
    return "?";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long number = 0;
        // Reads the argument after the flag and steps i past it, so that the loop does not take
        // the value for a flag.
        auto numberOf = [&](long long min, long long max) {
            if (!readNumber(value, min, max, number)) {
                error = flag + " needs a number from " + std::to_string(min) + " to " + std::to_string(max);
                return false;
            }
            ++i;
            return true;
        };
        if (flag == "--port") {
            if (!numberOf(0, 65535)) {
                return std::nullopt;
            }
            options.listenPort = static_cast<int>(number);
        } else if (flag == "--target-port") {
            if (!numberOf(1, 65535)) {
                return std::nullopt;
            }
            options.targetPort = static_cast<int>(number);
        } else if (flag == "--faulty") {
            if (!numberOf(0, 1000000)) {
                return std::nullopt;
            }
            options.faultyConnections = static_cast<int>(number);
        } else if (flag == "--log") {
            if (!value) {
                error = "--log needs a file";
                return std::nullopt;
            }
            options.logFile = value;
            ++i;
        } else if (flag == "--delay") {
            // setFault goes first, so a second fault is reported as such even if its number is bad
            // too.
            if (!setFault(options, FaultKind::Delay, error) || !numberOf(0, 600000)) {
                return std::nullopt;
            }
            options.fault.delayMs = static_cast<int>(number);
        } else if (flag == "--drop") {
            if (!setFault(options, FaultKind::Drop, error)) {
                return std::nullopt;
            }
        } else if (flag == "--cut-after") {
            // The bound needs a 64-bit literal, as an int cannot be shifted by 40. Zero is
            // allowed: acceptAll then resets the client on arrival.
            if (!setFault(options, FaultKind::Cut, error) || !numberOf(0, 1LL << 40)) {
                return std::nullopt;
            }
            options.fault.cutAfterBytes = static_cast<size_t>(number);
        } else if (flag == "--slow") {
            // The rate starts at 1 because Proxy::nextWake divides by it.
            if (!setFault(options, FaultKind::Slow, error) || !numberOf(1, 1LL << 40)) {
                return std::nullopt;
            }
            options.fault.bytesPerSecond = static_cast<size_t>(number);
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    // The flag accepts nothing below 1, so a negative port means it was not given.
    if (options.targetPort < 0) {
        error = "--target-port is required";
        return std::nullopt;
    }
    return options;
}

} // namespace faultproxy
