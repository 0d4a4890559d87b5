/*
 * Frames outgoing bodies with a type and a 24-bit length, and cuts incoming bytes back into
 * packages. Bytes gather in partial_ until a package is complete, then move to ready_, where
 * take() hands them out in arrival order.
 */
#include "pomelo/Package.h"

namespace pomelo {

std::string encodePackage(PackageType type, std::string_view body)
{
    const size_t length = body.size();
    std::string out;
    out.reserve(kPackageHeaderSize + length);
    out.push_back(static_cast<char>(type));
    // Highest byte first: a length of 300 is written as 00 01 2C.
    out.push_back(static_cast<char>((length >> 16) & 0xFF));
    out.push_back(static_cast<char>((length >> 8) & 0xFF));
    out.push_back(static_cast<char>(length & 0xFF));
    out.append(body);
    return out;
}

PackageReader::PackageReader(size_t maxBodyLength) : maxBodyLength_(maxBodyLength)
{
}

bool PackageReader::feed(const char* data, size_t size)
{
    if (failed_) {
        return false;
    }
    partial_.append(data, size);
    size_t offset = 0;
    while (partial_.size() - offset >= kPackageHeaderSize) {
        const auto* header = reinterpret_cast<const unsigned char*>(partial_.data() + offset);
        const size_t length = (size_t(header[1]) << 16) | (size_t(header[2]) << 8) | size_t(header[3]);
        // Judged from the header alone, before the body is buffered. Packages already cut in this
        // call stay in ready_.
        if (length > maxBodyLength_) {
            failed_ = true;
            announced_ = length;
            partial_.clear();
            partial_.shrink_to_fit();
            return false;
        }
        // The header stays in partial_ and is read again on the next feed.
        if (partial_.size() - offset - kPackageHeaderSize < length) {
            break;
        }
        Package package;
        package.type = header[0];
        package.body.assign(partial_, offset + kPackageHeaderSize, length);
        ready_.push_back(std::move(package));
        offset += kPackageHeaderSize + length;
    }
    // Erased once after the loop, so the remaining bytes move only once per call.
    partial_.erase(0, offset);
    return true;
}

Package PackageReader::take()
{
    // Call only when hasPackage() is true; front() on an empty deque is undefined.
    Package package = std::move(ready_.front());
    ready_.pop_front();
    return package;
}

void PackageReader::reset()
{
    partial_.clear();
    ready_.clear();
    failed_ = false;
    announced_ = 0;
}

} // namespace pomelo
