#pragma once

#include <cstddef>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <vector>

namespace pomelo {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// Blocking name lookup, IPv4 first. Empty on failure, with the reason in error.
std::vector<SocketAddress> resolveAddress(const std::string& host, int port, std::string& error);

// A non-blocking TCP socket; closes on destruction.
class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts a connect; false with errno text in error when it failed at once.
    bool startConnect(const SocketAddress& address, std::string& error);
    // After the socket became writable: true when the connect succeeded.
    bool finishConnect(std::string& error);

    enum class IoStatus { Done, WouldBlock, Closed, Failed };
    // Reads what is there into buffer; count gets the number of bytes.
    IoStatus readSome(char* buffer, size_t size, size_t& count, std::string& error);
    IoStatus writeSome(const char* data, size_t size, size_t& count, std::string& error);

    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Wakes a poll loop from another thread.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void notify();
    void drain();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace pomelo
