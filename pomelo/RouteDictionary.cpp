/*
 * Maps routes to 16-bit codes and back, so a message can carry two bytes instead of a route's
 * text. Both maps are filled from the server's handshake object, then each is completed from the
 * other. Encoding looks up by route, decoding by code.
 */
#include "pomelo/RouteDictionary.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>

namespace pomelo {

namespace {

constexpr size_t kMaxRouteLength = 255;

std::optional<uint16_t> asCode(const nlohmann::json& value)
{
    // A fractional JSON number such as 5.0 is not an integer type and is refused.
    if (value.is_number_integer()) {
        const auto code = value.get<int64_t>();
        if (code >= 0 && code <= 0xFFFF) {
            return static_cast<uint16_t>(code);
        }
    }
    return std::nullopt;
}

std::optional<uint16_t> codeFromKey(const std::string& key)
{
    // Five digits are enough for 65535 and keep strtol far from overflow; 65536 to 99999 are
    // caught by the range check after it.
    if (key.empty() || key.size() > 5) {
        return std::nullopt;
    }
    for (char c : key) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    const long code = std::strtol(key.c_str(), nullptr, 10);
    if (code > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(code);
}

} // namespace

RouteDictionary RouteDictionary::fromHandshakeSys(const nlohmann::json& sys)
{
    RouteDictionary dictionary;
    if (!sys.is_object()) {
        return dictionary;
    }
    // Both tables are read when present; "dict" comes second, so it wins for a route listed in
    // both.
    for (const char* key : {"routeToCode", "dict"}) {
        const auto found = sys.find(key);
        if (found == sys.end() || !found->is_object()) {
            continue;
        }
        for (const auto& [route, value] : found->items()) {
            const auto code = asCode(value);
            if (code && !route.empty() && route.size() <= kMaxRouteLength) {
                dictionary.codes_[route] = *code;
            }
        }
    }
    const auto reverse = sys.find("codeToRoute");
    if (reverse != sys.end() && reverse->is_object()) {
        for (const auto& [key, value] : reverse->items()) {
            const auto code = codeFromKey(key);
            if (code && value.is_string() && value.get_ref<const std::string&>().size() <= kMaxRouteLength) {
                dictionary.routes_[*code] = value.get<std::string>();
            }
        }
    }
    // A server that sent only one direction still gets both.
    for (const auto& [route, code] : dictionary.codes_) {
        // emplace leaves existing entries alone, so what the server stated outright beats what is
        // derived. With only {"chat.send": 7} sent, code 7 gains "chat.send" here. If two routes
        // share a code, the first one visited becomes its reverse.
        dictionary.routes_.emplace(code, route);
    }
    for (const auto& [code, route] : dictionary.routes_) {
        dictionary.codes_.emplace(route, code);
    }
    return dictionary;
}

void RouteDictionary::add(const std::string& route, uint16_t code)
{
    // Overwrites both directions, but a route's earlier code still maps back to it.
    codes_[route] = code;
    routes_[code] = route;
}

std::optional<uint16_t> RouteDictionary::codeFor(const std::string& route) const
{
    const auto found = codes_.find(route);
    if (found == codes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

const std::string* RouteDictionary::routeFor(uint16_t code) const
{
    const auto found = routes_.find(code);
    // Points into the map, so the caller must copy the text if it has to outlive the dictionary.
    return found == routes_.end() ? nullptr : &found->second;
}

} // namespace pomelo
