/*
 * Plays the server side of the protocol over a loopback socket, holding at most one client
 * connection at a time. A test normally calls accept, then handshake, and then exchanges packages
 * with send and readType. Received bytes that no read has taken yet wait in buffer_, which lives
 * only as long as the connection. The free functions at the end build message bodies to be sent in
 * Data packages.
 */
#include "FakeServer.h"

#include "pomelo/Message.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pomelo::testing {

namespace {

// Also returns true when the peer has closed or the socket has an error, because poll reports
// those as events; the call that follows tells them apart. A negative timeout would wait forever,
// so callers with a deadline check the time left first.
bool waitReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

} // namespace

FakeServer::FakeServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname below reads back which one it
    // was.
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

FakeServer::~FakeServer()
{
    closeClient();
    if (listener_ >= 0) {
        ::close(listener_);
    }
}

bool FakeServer::accept(std::chrono::milliseconds timeout)
{
    if (!waitReadable(listener_, timeout)) {
        return false;
    }
    // This also empties buffer_, so half a package from the old connection cannot be joined to
    // bytes from the new one.
    closeClient();
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
}

std::optional<Package> FakeServer::read(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer comes before the socket because one recv may have brought several packages;
        // waiting first could time out with a complete one already in hand.
        if (buffer_.size() >= kPackageHeaderSize) {
            const auto* header = reinterpret_cast<const unsigned char*>(buffer_.data());
            // The unsigned view keeps a length byte of 0x80 or more from being sign-extended.
            // Bytes 00 01 2c give 256 + 44 = 300.
            const size_t length = (size_t(header[1]) << 16) | (size_t(header[2]) << 8) | header[3];
            if (buffer_.size() >= kPackageHeaderSize + length) {
                Package package;
                package.type = header[0];
                package.body = buffer_.substr(kPackageHeaderSize, length);
                buffer_.erase(0, kPackageHeaderSize + length);
                return package;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (client_ < 0 || left.count() <= 0 || !waitReadable(client_, left)) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t n = ::recv(client_, chunk, sizeof chunk, 0);
        // 0 means the client closed its end and a negative value is an error. Both look like a
        // timeout to the caller.
        if (n <= 0) {
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

// Skipped packages are lost, so a test that wants to see them must call read itself. The timeout
// covers the whole search, not each package.
std::optional<Package> FakeServer::readType(PackageType type, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        auto package = read(left);
        if (!package || package->type == static_cast<uint8_t>(type)) {
            return package;
        }
    }
}

void FakeServer::sendRaw(const std::string& bytes)
{
    size_t sent = 0;
    while (client_ >= 0 && sent < bytes.size()) {
        // The kernel may accept only part of the bytes, so the loop goes on from the offset
        // reached. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
        // would end the test process.
        const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void FakeServer::send(PackageType type, const std::string& body)
{
    sendRaw(encodePackage(type, body));
}

void FakeServer::closeClient()
{
    if (client_ >= 0) {
        ::close(client_);
        // The other methods take -1 as "no client", and it keeps a second call from closing a
        // descriptor that may since have been reused.
        client_ = -1;
    }
    buffer_.clear();
}

// Reads and discards what the client still sends, since its close only shows up in recv after the
// pending data. A receive error or having no client counts as closed too. This side's socket stays
// open until closeClient.
bool FakeServer::waitClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (client_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(client_, left)) {
            return false;
        }
        char chunk[4096];
        const ssize_t n = ::recv(client_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return true;
        }
    }
    return true;
}

bool FakeServer::handshake(const std::string& reply)
{
    auto hello = readType(PackageType::Handshake);
    if (!hello) {
        return false;
    }
    // Kept before the reply goes out, so a test can inspect the hello even if the ack never comes.
    lastHandshake_ = hello->body;
    send(PackageType::Handshake, reply);
    return readType(PackageType::HandshakeAck).has_value();
}

std::string responseMessage(uint32_t id, const std::string& body)
{
    Message message;
    message.type = MessageType::Response;
    message.id = id;
    message.body = body;
    return encodeMessage(message, RouteDictionary());
}

std::string pushMessage(const std::string& route, const std::string& body)
{
    Message message;
    message.type = MessageType::Push;
    message.route = route;
    message.body = body;
    // With an empty dictionary the route is written as text, so the client needs no code for it.
    return encodeMessage(message, RouteDictionary());
}

// Writes the bytes by hand, so a test can send any code, even one that no dictionary holds.
std::string compressedPushMessage(uint16_t code, const std::string& body)
{
    std::string out;
    // Push is type 3, so this byte is (3 << 1) | 1 = 07, where the low bit announces the two-byte
    // code.
    out.push_back(static_cast<char>((static_cast<uint8_t>(MessageType::Push) << 1) | 1));
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
    out.append(body);
    return out;
}

} // namespace pomelo::testing
