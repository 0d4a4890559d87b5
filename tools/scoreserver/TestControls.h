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
    enum class Kind { Code, Status, NotJson, Empty, Body, Delay, Close };
    Kind kind = Kind::Code;
    int remaining = 1; // requests still to be answered this way
    int status = 500;
    int code = 500;
    int delayMs = 8000;
    std::string body;
};

const char* faultName(Fault::Kind kind);
// The answer a fault gives in place of the real one (not for Delay, which answers late but right).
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

    // The misbehaviour for the request that has just arrived, if one is queued.
    std::optional<Fault> takeFault();
    void record(LoggedRequest request);

    // Waits, unless the server stops first; false when it stopped.
    bool delay(std::chrono::milliseconds duration);
    void stop();

private:
    Reply addFault(const ControlRequest& request);
    Reply log();

    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::deque<Fault> faults_;
    std::deque<LoggedRequest> log_;
    std::uint64_t sequence_ = 0;
};

} // namespace scoreserver
