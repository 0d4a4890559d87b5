// One answer of the server, and the envelope every score-server answer is wrapped in.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace scoreserver {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    // Sends the status line and headers, then drops the connection before the body.
    bool dropConnection = false;
};

// {"head":{"code":200}} with "data" when there is a payload.
Reply success();
Reply success(nlohmann::json data);
// {"head":{"code":N,"msg":...}} with HTTP status N, which the client reads as a failure.
Reply failure(int code, const std::string& message);

// Compact text that never throws: invalid UTF-8 in stored or echoed text is replaced.
std::string dumpJson(const nlohmann::json& value);

} // namespace scoreserver
