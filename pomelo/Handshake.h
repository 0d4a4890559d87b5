#pragma once

#include "pomelo/RouteDictionary.h"

#include <string>
#include <string_view>

namespace pomelo {

// Body of the client's handshake package. userJson, when not empty, must be a
// JSON object; it goes out as "user".
std::string buildHandshake(const std::string& userJson);

struct HandshakeReply {
    int code = 0;             // 200 is acceptance
    int heartbeatSeconds = 0; // 0: the server wants no heartbeats
    RouteDictionary dictionary;
};

// Anything unreadable comes back with code 0, which callers treat as refused.
HandshakeReply parseHandshakeReply(std::string_view body);

constexpr int kHandshakeAccepted = 200;

} // namespace pomelo
