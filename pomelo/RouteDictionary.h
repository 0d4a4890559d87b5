#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <unordered_map>

namespace pomelo {

// Route compression table the server sends in its handshake reply.
class RouteDictionary {
public:
    // Reads "routeToCode" (or "dict") and "codeToRoute" from the reply's "sys"
    // object; entries of the wrong kind or out of range are skipped.
    static RouteDictionary fromHandshakeSys(const nlohmann::json& sys);

    void add(const std::string& route, uint16_t code);
    std::optional<uint16_t> codeFor(const std::string& route) const;
    const std::string* routeFor(uint16_t code) const;
    bool empty() const { return codes_.empty() && routes_.empty(); }

private:
    std::unordered_map<std::string, uint16_t> codes_;
    std::unordered_map<uint16_t, std::string> routes_;
};

} // namespace pomelo
