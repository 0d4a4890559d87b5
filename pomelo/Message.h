#pragma once

#include "pomelo/RouteDictionary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomelo {

// Inner format of a data package:
// flag:u8 | id varint (request, response) | route (request, notify, push) | body.
enum class MessageType : uint8_t {
    Request = 0,
    Notify = 1,
    Response = 2,
    Push = 3,
};

constexpr size_t kMaxRouteLength = 255;

struct Message {
    MessageType type = MessageType::Push;
    uint32_t id = 0;
    std::string route;
    std::string body;
};

// Compresses the route when the dictionary knows it. The caller keeps plain
// routes within kMaxRouteLength.
std::string encodeMessage(const Message& message, const RouteDictionary& dictionary);

struct DecodedMessage {
    std::optional<Message> message;
    std::string error; // why the message was dropped, when it was
};

// Never fails hard: a malformed message comes back with an error text.
DecodedMessage decodeMessage(std::string_view data, const RouteDictionary& dictionary);

void appendVarint(std::string& out, uint32_t value);

} // namespace pomelo
