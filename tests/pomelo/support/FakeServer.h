#pragma once

#include "pomelo/Package.h"

#include <chrono>
#include <optional>
#include <string>

namespace pomelo::testing {

using namespace std::chrono_literals;

// A scripted peer on 127.0.0.1 for faults a real server will not make: the
// test thread plays the server, one blocking step at a time, while the
// client runs on its own thread.
class FakeServer {
public:
    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return port_; }

    // Waits for the client to connect; replaces any earlier connection.
    bool accept(std::chrono::milliseconds timeout = 20s);
    bool connected() const { return client_ >= 0; }
    std::optional<Package> read(std::chrono::milliseconds timeout = 20s);
    // Reads until a package of this type arrives, skipping others.
    std::optional<Package> readType(PackageType type, std::chrono::milliseconds timeout = 20s);
    void sendRaw(const std::string& bytes);
    void send(PackageType type, const std::string& body = {});
    void closeClient();
    // True when the client closed its end within the time.
    bool waitClosed(std::chrono::milliseconds timeout = 20s);

    // Reads the handshake, answers with the reply and reads the ack.
    bool handshake(const std::string& reply = R"({"code":200,"sys":{"heartbeat":0}})");
    std::string lastHandshake() const { return lastHandshake_; }

private:
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::string buffer_;
    std::string lastHandshake_;
};

// A data package body for the client: a response or a push.
std::string responseMessage(uint32_t id, const std::string& body);
std::string pushMessage(const std::string& route, const std::string& body);
std::string compressedPushMessage(uint16_t code, const std::string& body);

} // namespace pomelo::testing
