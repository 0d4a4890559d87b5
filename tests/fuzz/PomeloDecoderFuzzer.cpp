// libFuzzer target over everything the client decodes from a server: the
// package framing (cut at fuzzer-chosen points), the handshake reply with its
// route dictionary, data messages decoded against that dictionary, and kicks.
#include "FuzzSupport.h"

#include "pomelo/Handshake.h"
#include "pomelo/Message.h"
#include "pomelo/Package.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const fuzz::InputScope scope;
    // The first byte picks how TCP would have cut the stream.
    const size_t chunk = 1 + data[0] % 64;
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    pomelo::PackageReader reader(4096);
    pomelo::RouteDictionary dictionary;
    for (size_t at = 0; at < length; at += chunk) {
        if (!reader.feed(stream + at, std::min(chunk, length - at))) {
            break;
        }
        while (reader.hasPackage()) {
            const pomelo::Package package = reader.take();
            if (package.body.size() > 4096) {
                __builtin_trap(); // the bound must hold
            }
            switch (static_cast<pomelo::PackageType>(package.type)) {
            case pomelo::PackageType::Handshake:
                dictionary = pomelo::parseHandshakeReply(package.body).dictionary;
                break;
            case pomelo::PackageType::Data: {
                const auto decoded = pomelo::decodeMessage(package.body, dictionary);
                if (decoded.message) {
                    // What the client does next with a body.
                    (void)nlohmann::json::accept(decoded.message->body);
                    const std::string again = pomelo::encodeMessage(*decoded.message, dictionary);
                    (void)again;
                }
                break;
            }
            case pomelo::PackageType::Kick:
                // The body is the server's reason, read as JSON when it is.
                (void)nlohmann::json::parse(package.body, nullptr, false);
                break;
            default:
                break;
            }
        }
    }
    return 0;
}
