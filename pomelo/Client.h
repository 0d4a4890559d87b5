#pragma once

#include "pomelo/ClientConfig.h"
#include "pomelo/Protocol.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pomelo {

struct Event {
    EventType type = EventType::Push;
    std::string route;  // push: its route (the push name)
    std::string body;   // push: the body as sent, "" when it had none
    std::string reason; // other events: why (error text, or the server's kick body)
};

struct Response {
    uint32_t requestId = 0;
    std::string route;
    Result result = Result::Ok;
    std::string body; // the reply's JSON text when result is Ok
};

// Receives the client's events. Runs on the client's network thread: keep it
// short (copy the event into a queue) and never destroy the client from it.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void onEvent(const Event& event) = 0;
};

// Runs on the client's network thread, exactly once per request.
using ResponseCallback = std::function<void(const Response& response)>;

// Pomelo protocol client over TCP with its own network thread. Every public
// call is thread-safe. Connection state follows:
//   Inited --connect--> Connecting --handshake--> Connected
//   Connected --loss--> Connecting (reconnect with back-off) ...
//   kick, refused handshake, retries used up --> Inited
//   disconnect: Connecting/Connected --> Disconnecting --> Inited
class Client {
public:
    explicit Client(const ClientConfig& config = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Returns an id for removeListener. After removal no new calls start.
    int addListener(std::shared_ptr<EventListener> listener);
    void removeListener(int id);

    // Ok when an attempt started (or one is already running or up); the outcome
    // shows in state() and in events. handshakeUser: a JSON object or "".
    // InvalidArgument for an empty host or a port outside 0-65535,
    // InvalidState while disconnecting, Error when the network thread could not start.
    Result connect(const std::string& host, int port, const std::string& handshakeUser = {});
    // Ok when disconnecting started; InvalidState when there was nothing to end.
    Result disconnect();
    State state() const;

    // Sends body (JSON text) on route and returns the request's id. The callback
    // is called exactly once on the network thread: with the reply, or with the
    // reason the request failed (Timeout, Reset when the connection ended,
    // InvalidState when there is no connection, InvalidJson, InvalidRoute,
    // TransportError when the send buffer is full). Requests made while
    // connecting wait for the handshake; the time-out runs from this call.
    uint32_t request(const std::string& route, const std::string& body, std::chrono::milliseconds timeout,
                     ResponseCallback callback);
    // Fire and forget; Ok when accepted.
    Result notify(const std::string& route, const std::string& body);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace pomelo
