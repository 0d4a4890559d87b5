/*
 * Wraps non-blocking TCP sockets and an eventfd that can wake a polling thread. A connection goes
 * through resolveAddress, startConnect, a wait until the socket is writable, then finishConnect;
 * reads and writes come after that. Errors return as text, and a socket with nothing to do reports
 * WouldBlock instead of waiting.
 */
#include "pomelo/TcpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pomelo {

std::vector<SocketAddress> resolveAddress(const std::string& host, int port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // Blocks while the name is looked up. Its failures have their own codes, hence gai_strerror
    // and not errno.
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    std::vector<SocketAddress> addresses;
    if (rc != 0) {
        error = ::gai_strerror(rc);
        return addresses;
    }
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) {
            continue;
        }
        SocketAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    // Puts IPv4 first and keeps the resolver's order within each group: v6a, v4a, v6b, v4b becomes
    // v4a, v4b, v6a, v6b.
    std::stable_partition(addresses.begin(), addresses.end(),
                          [](const SocketAddress& a) { return a.storage.ss_family == AF_INET; });
    if (addresses.empty()) {
        error = "no address";
    }
    return addresses;
}

TcpSocket::~TcpSocket()
{
    close();
}

void TcpSocket::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        // Marks the socket closed, so a second close() cannot hit a descriptor number the system
        // has since reused.
        fd_ = -1;
    }
}

bool TcpSocket::startConnect(const SocketAddress& address, std::string& error)
{
    close();
    fd_ = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A non-blocking connect normally reports EINPROGRESS: true means started, and finishConnect
    // gives the outcome.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0 ||
        errno == EINPROGRESS) {
        return true;
    }
    // Taken before close(), which may change errno.
    error = std::strerror(errno);
    close();
    return false;
}

bool TcpSocket::finishConnect(std::string& error)
{
    int code = 0;
    socklen_t length = sizeof code;
    // Fetching SO_ERROR also clears it, so the outcome can be read only once per attempt.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &code, &length) != 0) {
        code = errno;
    }
    if (code != 0) {
        error = std::strerror(code);
        return false;
    }
    return true;
}

TcpSocket::IoStatus TcpSocket::readSome(char* buffer, size_t size, size_t& count, std::string& error)
{
    count = 0;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n > 0) {
            count = static_cast<size_t>(n);
            return IoStatus::Done;
        }
        // Zero bytes means the peer closed its side, provided size is not 0.
        if (n == 0) {
            return IoStatus::Closed;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return IoStatus::WouldBlock;
        }
        error = std::strerror(errno);
        return IoStatus::Failed;
    }
}

TcpSocket::IoStatus TcpSocket::writeSome(const char* data, size_t size, size_t& count, std::string& error)
{
    count = 0;
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed could raise SIGPIPE
        // and end the process.
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n >= 0) {
            // May be less than size; the caller must keep the rest and send it later.
            count = static_cast<size_t>(n);
            return IoStatus::Done;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return IoStatus::WouldBlock;
        }
        error = std::strerror(errno);
        return IoStatus::Failed;
    }
}

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

WakeSignal::~WakeSignal()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WakeSignal::notify()
{
    const uint64_t one = 1;
    // Adds one to the counter, so several notifies before a drain merge into one wake-up.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeSignal::drain()
{
    uint64_t value = 0;
    // One read resets the counter to zero; if it is already zero, EAGAIN ends the loop. Drain
    // before checking for work, or a notify arriving in between is lost.
    while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

} // namespace pomelo
