/*
 * Converts messages to and from the bytes carried in a data package. Bit 0 of the flag byte marks
 * a compressed route and the three bits above it hold the type. Encoder and decoder both ask hasId
 * and hasRoute which fields follow, so the two must keep sharing them. Decoding stops at the first
 * problem and returns its text without a message.
 */
#include "pomelo/Message.h"

namespace pomelo {

namespace {

constexpr uint8_t kRouteCompressedFlag = 0x01;
// Five groups of 7 bits make 35, the fewest that cover a 32-bit id.
constexpr size_t kMaxVarintBytes = 5;

bool hasId(MessageType type)
{
    return type == MessageType::Request || type == MessageType::Response;
}

bool hasRoute(MessageType type)
{
    return type != MessageType::Response;
}

} // namespace

// Writes 7 bits at a time, lowest first, with the high bit set while more follow: 300 becomes AC
// 02. The loop body runs before its test, so 0 still takes one byte.
void appendVarint(std::string& out, uint32_t value)
{
    do {
        uint8_t group = value & 0x7F;
        value >>= 7;
        if (value != 0) {
            group |= 0x80;
        }
        out.push_back(static_cast<char>(group));
    } while (value != 0);
}

std::string encodeMessage(const Message& message, const RouteDictionary& dictionary)
{
    std::string out;
    // At most 8 bytes surround a compressed message's body: one flag, five for the id, two for the
    // route code.
    out.reserve(8 + message.route.size() + message.body.size());
    const auto code = hasRoute(message.type) ? dictionary.codeFor(message.route) : std::nullopt;
    out.push_back(
        static_cast<char>((static_cast<uint8_t>(message.type) << 1) | (code ? kRouteCompressedFlag : 0)));
    if (hasId(message.type)) {
        appendVarint(out, message.id);
    }
    if (hasRoute(message.type)) {
        if (code) {
            out.push_back(static_cast<char>(*code >> 8));
            out.push_back(static_cast<char>(*code & 0xFF));
        } else {
            // The length has one byte: a route of 256 characters would be announced as 0 and read
            // back as body.
            out.push_back(static_cast<char>(message.route.size()));
            out.append(message.route);
        }
    }
    out.append(message.body);
    return out;
}

DecodedMessage decodeMessage(std::string_view data, const RouteDictionary& dictionary)
{
    DecodedMessage result;
    if (data.empty()) {
        result.error = "empty data package";
        return result;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const uint8_t flag = bytes[0];
    const uint8_t typeBits = (flag >> 1) & 0x07;
    // Three bits can hold 4 to 7, which name no type, so the range is checked before the cast.
    if (typeBits > static_cast<uint8_t>(MessageType::Push)) {
        result.error = "unknown message type";
        return result;
    }
    Message message;
    message.type = static_cast<MessageType>(typeBits);
    size_t offset = 1;
    if (hasId(message.type)) {
        uint64_t id = 0;
        size_t used = 0;
        bool more = true;
        while (more) {
            // Checked before each read, so an id that runs off the end or never clears its high
            // bit ends here.
            if (offset >= data.size() || used == kMaxVarintBytes) {
                result.error = "bad message id";
                return result;
            }
            const uint8_t group = bytes[offset++];
            // Widened to 64 bits because the fifth group is shifted by 28 and can pass bit 31; the
            // range check below needs to see those bits.
            id |= uint64_t(group & 0x7F) << (7 * used);
            ++used;
            more = (group & 0x80) != 0;
        }
        if (id > 0xFFFFFFFFu) {
            result.error = "message id out of range";
            return result;
        }
        message.id = static_cast<uint32_t>(id);
    }
    if (hasRoute(message.type)) {
        if (flag & kRouteCompressedFlag) {
            // offset never exceeds the size here, so the unsigned subtraction cannot wrap.
            if (data.size() - offset < 2) {
                result.error = "truncated route code";
                return result;
            }
            const uint16_t code = static_cast<uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
            offset += 2;
            const std::string* route = dictionary.routeFor(code);
            if (!route) {
                result.error = "route code not in the dictionary";
                return result;
            }
            message.route = *route;
        } else {
            if (offset >= data.size()) {
                result.error = "truncated route";
                return result;
            }
            const size_t length = bytes[offset++];
            if (data.size() - offset < length) {
                result.error = "truncated route";
                return result;
            }
            message.route.assign(data.substr(offset, length));
            offset += length;
        }
    }
    // Whatever remains is the body; when offset equals the size, it is empty.
    message.body.assign(data.substr(offset));
    result.message = std::move(message);
    return result;
}

} // namespace pomelo
