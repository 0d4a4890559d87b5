// A loopback stand-in for the battle server in the push benchmarks: accepts
// one client, accepts its handshake, then pushes time-stamped score pushes.
#pragma once

#include "pomelo/Message.h"
#include "pomelo/Package.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace benchsupport {

using Clock = std::chrono::steady_clock;

inline long long nowNs()
{
    // The steady clock counts from an arbitrary point, so a stamp means something only when
    // subtracted from another nowNs() value taken on the same machine.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Just enough of a server: accept one client, accept its handshake, then push.
class LoopbackPusher {
public:
    LoopbackPusher()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0 from the zero initialisation, so bind takes a free one chosen by the
        // kernel; getsockname below reads it back for port().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPusher()
    {
        // Stays -1 until a client has been accepted, so a pusher that nobody connected to closes
        // only its listener.
        if (client_ >= 0) {
            ::close(client_);
        }
        ::close(listener_);
    }

    int port() const { return port_; }

    // Call once, before any push. The constructor already listens, so the client may connect
    // before this runs. The wait for the connection and each wait for more bytes end after 3
    // seconds with false.
    bool acceptAndHandshake()
    {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, 3000) <= 0) {
            return false;
        }
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Without this, small pushes could be held back to be merged with later ones, and that
        // delay would count as push latency.
        const int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (!readPackage()) { // handshake
            return false;
        }
        // The client is told a heartbeat of 0, because this class has no code that sends or
        // answers heartbeats.
        write(pomelo::encodePackage(pomelo::PackageType::Handshake, R"({"code":200,"sys":{"heartbeat":0}})"));
        return readPackage(); // ack
    }

    // The timestamp is taken right before the write, as the server's own clock.
    void pushStamped()
    {
        pomelo::Message message;
        message.type = pomelo::MessageType::Push;
        message.route = "onPoint";
        // The stamp is the last field, where stampOf looks for it from the end of the body.
        message.body = R"({"data":{"points":[{"player_id":"p1","point":12,"is_over":0}]},"t":)" +
                       std::to_string(nowNs()) + "}";
        write(pomelo::encodePackage(pomelo::PackageType::Data, pomelo::encodeMessage(message, {})));
    }

    // A score push with these points ({"player_id":..,"point":..,"is_over":..} objects);
    // returns the moment right before its write.
    long long pushPoints(const std::string& pointsJson)
    {
        pomelo::Message message;
        message.type = pomelo::MessageType::Push;
        message.route = "onPoint";
        message.body = R"({"data":{"points":[)" + pointsJson + "]}}";
        // Encoded before the clock is read, so the returned moment leaves out the encoding time.
        // In pushStamped the stamp is part of the body, so there the encoding comes after it.
        const std::string bytes =
            pomelo::encodePackage(pomelo::PackageType::Data, pomelo::encodeMessage(message, {}));
        const long long at = nowNs();
        write(bytes);
        return at;
    }

private:
    bool readPackage()
    {
        std::string buffer;
        char chunk[1024];
        // A package starts with one type byte and a three-byte big-endian body length: 00 01 2C
        // means 300, so the loop reads until 304 bytes are there. The size test comes first
        // because the length bytes cannot be indexed before they arrive. The uint8_t casts keep
        // bytes from 0x80 up from turning negative.
        while (buffer.size() < 4 ||
               buffer.size() < 4 + ((size_t(uint8_t(buffer[1])) << 16) | (size_t(uint8_t(buffer[2])) << 8) |
                                    uint8_t(buffer[3]))) {
            pollfd entry{client_, POLLIN, 0};
            if (::poll(&entry, 1, 3000) <= 0) {
                return false;
            }
            const ssize_t n = ::recv(client_, chunk, sizeof chunk, 0);
            // 0 means the client closed the connection, a negative value an error; either way the
            // package cannot be completed.
            if (n <= 0) {
                return false;
            }
            buffer.append(chunk, size_t(n));
        }
        return true;
    }
    void write(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
            // connection into an error result instead of a SIGPIPE that would end the benchmark.
            const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += size_t(n);
        }
    }

    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

inline long long stampOf(const std::string& body)
{
    // Adding 4 skips the characters "t": and atoll stops at the closing brace, so a body ending in
    // "t":1234} gives 1234. The opening quote in the pattern keeps "point": from matching. A body
    // without a stamp gives 0.
    const size_t at = body.rfind("\"t\":");
    return at == std::string::npos ? 0 : std::atoll(body.c_str() + at + 4);
}

} // namespace benchsupport
