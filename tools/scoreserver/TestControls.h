// What tests steer and read: answers that misbehave on the next requests, and the log of the
// requests that arrived. Reached under "/__control/"; see README.md.
#pragma once

#include "Reply.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scoreserver {

struct Fault {
    enum class Kind { Code, Status, NotJson, Empty, Body, Delay, Close, Hold };
    Kind kind = Kind::Code;
    int remaining = 1; // requests still to be answered this way
    int status = 500;
    int code = 500;
    int delayMs = 8000;
    std::string body;
    std::string path;            // only requests to this path take it; "" takes any
    std::string holdName;        // Hold: the name a release names
    std::uint64_t holdAfter = 0; // Hold: the releases of that name made before it was queued
};

const char* faultName(Fault::Kind kind);
// The answer a fault gives in place of the real one (not for Delay and Hold, which answer late but right).
Reply faultReply(const Fault& fault);

struct LoggedRequest {
    std::string method;
    std::string path;
    std::string target; // as sent, query included
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string fault; // the misbehaviour applied, or ""
};

struct ControlRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;
    std::string body;
};

class TestControls {
public:
    static bool isControlPath(const std::string& path);

    Reply handle(const ControlRequest& request);

    // The first queued misbehaviour that applies to a request to `path`, if any.
    std::optional<Fault> takeFault(const std::string& path);
    void record(LoggedRequest request);

    // Waits, unless the server stops first; false when it stopped.
    bool delay(std::chrono::milliseconds duration);
    // Waits until the hold is released, unless the server stops first; false when it stopped.
    bool hold(const Fault& fault);
    void stop();

private:
    Reply addFault(const ControlRequest& request);
    Reply log();
    Reply release(const ControlRequest& request);

    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::deque<Fault> faults_;
    std::deque<LoggedRequest> log_;
    std::map<std::string, std::uint64_t> releases_; // per hold name
    int held_ = 0;                                  // requests waiting on a hold now
    std::uint64_t sequence_ = 0;
};

} // namespace scoreserver
