#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace pomelo {

// Outer frame on the TCP stream: type:u8 | length:u24 big-endian | body.
enum class PackageType : uint8_t {
    Handshake = 1,
    HandshakeAck = 2,
    Heartbeat = 3,
    Data = 4,
    Kick = 5,
};

constexpr size_t kPackageHeaderSize = 4;
constexpr size_t kMaxPackageBodyOnWire = 0xFFFFFF;

struct Package {
    uint8_t type = 0; // raw, so that unknown types can be reported
    std::string body;
};

// Caller keeps body within kMaxPackageBodyOnWire.
std::string encodePackage(PackageType type, std::string_view body = {});

// Cuts a byte stream into packages, whatever way TCP split or merged them.
// A header announcing more than maxBodyLength fails the reader for good:
// the stream cannot be trusted after that, and nothing past the bound is kept.
class PackageReader {
public:
    explicit PackageReader(size_t maxBodyLength);

    // Returns false once the reader has failed.
    bool feed(const char* data, size_t size);
    bool hasPackage() const { return !ready_.empty(); }
    Package take();

    bool failed() const { return failed_; }
    size_t announcedLength() const { return announced_; }
    void reset();

private:
    size_t maxBodyLength_;
    std::string partial_;
    std::deque<Package> ready_;
    bool failed_ = false;
    size_t announced_ = 0;
};

} // namespace pomelo
