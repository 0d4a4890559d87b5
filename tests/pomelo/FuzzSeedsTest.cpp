// The decoder fuzzer's kept inputs must reach what they were written for (a
// seed with one wrong length byte leaves the handshake and dictionary code
// unfuzzed without any error): every package frames whole, the handshake is
// accepted with its dictionary, and every data package and kick decodes.
#include "pomelo/Handshake.h"
#include "pomelo/Message.h"
#include "pomelo/Package.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(FuzzSeedsTest, EveryDecoderSeedFramesWholeAndDecodesPastTheHandshake)
{
    const std::filesystem::path folder =
        std::filesystem::path(ARPENWELL_SOURCE_DIR) / "tests/fuzz/corpus/PomeloDecoderFuzzer";
    int seeds = 0;
    int kinds[6] = {};
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++seeds;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string seed = bytes.str();
        ASSERT_GE(seed.size(), 1u + pomelo::kPackageHeaderSize);
        // The first byte is how the fuzzer cuts the stream, not part of it.
        pomelo::PackageReader reader(4096);
        ASSERT_TRUE(reader.feed(seed.data() + 1, seed.size() - 1));
        pomelo::RouteDictionary dictionary;
        size_t framed = 0;
        while (reader.hasPackage()) {
            const pomelo::Package package = reader.take();
            framed += pomelo::kPackageHeaderSize + package.body.size();
            ASSERT_GE(package.type, 1);
            ASSERT_LE(package.type, 5);
            ++kinds[package.type];
            switch (static_cast<pomelo::PackageType>(package.type)) {
            case pomelo::PackageType::Handshake: {
                const pomelo::HandshakeReply reply = pomelo::parseHandshakeReply(package.body);
                EXPECT_EQ(reply.code, pomelo::kHandshakeAccepted);
                EXPECT_FALSE(reply.dictionary.empty());
                dictionary = reply.dictionary;
                break;
            }
            case pomelo::PackageType::Data: {
                const auto decoded = pomelo::decodeMessage(package.body, dictionary);
                EXPECT_TRUE(decoded.message.has_value()) << decoded.error;
                break;
            }
            case pomelo::PackageType::Kick:
                EXPECT_TRUE(nlohmann::json::accept(package.body));
                break;
            default:
                break;
            }
        }
        EXPECT_EQ(framed, seed.size() - 1) << "a package length does not match its body";
    }
    EXPECT_GE(seeds, 2);
    EXPECT_GT(kinds[1], 0) << "no handshake among the seeds";
    EXPECT_GT(kinds[4], 0) << "no data package among the seeds";
    EXPECT_GT(kinds[5], 0) << "no kick among the seeds";
}

} // namespace
