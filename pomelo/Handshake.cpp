/*
 * Builds the JSON body the client sends to open a session and reads the server's reply into a
 * code, a heartbeat interval and a route dictionary. The reply is filled step by step, so an early
 * return leaves the later fields at their defaults.
 */
#include "pomelo/Handshake.h"

#include <nlohmann/json.hpp>

namespace pomelo {

namespace {

constexpr const char* kClientType = "arpenwell-cpp-tcp";
constexpr const char* kClientVersion = "1.0.0";
constexpr int kMaxHeartbeatSeconds = 24 * 60 * 60;

} // namespace

std::string buildHandshake(const std::string& userJson)
{
    nlohmann::json handshake;
    handshake["sys"] = {{"type", kClientType}, {"version", kClientVersion}};
    handshake["user"] = nlohmann::json::object();
    if (!userJson.empty()) {
        // With exceptions off, bad JSON gives a discarded value that is not an object, so the
        // empty "user" stays.
        auto user = nlohmann::json::parse(userJson, nullptr, false);
        if (user.is_object()) {
            handshake["user"] = std::move(user);
        }
    }
    return handshake.dump();
}

HandshakeReply parseHandshakeReply(std::string_view body)
{
    HandshakeReply reply;
    const auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!json.is_object()) {
        return reply;
    }
    const auto code = json.find("code");
    if (code == json.end() || !code->is_number_integer()) {
        return reply;
    }
    const auto value = code->get<int64_t>();
    // Checked before narrowing: 4294967496 cut to 32 bits would read as 200, an acceptance.
    reply.code = (value >= 0 && value < 100000) ? static_cast<int>(value) : 0;
    const auto sys = json.find("sys");
    if (sys == json.end() || !sys->is_object()) {
        return reply;
    }
    const auto heartbeat = sys->find("heartbeat");
    if (heartbeat != sys->end() && heartbeat->is_number()) {
        const double seconds = heartbeat->get<double>();
        // Fractions are cut, so 2.9 becomes 2, but 0.5 becomes 1 because 0 would turn heartbeats
        // off.
        if (seconds > 0 && seconds <= kMaxHeartbeatSeconds) {
            reply.heartbeatSeconds = seconds < 1 ? 1 : static_cast<int>(seconds);
        }
    }
    reply.dictionary = RouteDictionary::fromHandshakeSys(*sys);
    return reply;
}

} // namespace pomelo
