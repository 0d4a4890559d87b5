/*
 * Checks the outer framing of the stream: a type byte, a three-byte body length, then the body.
 * The encoder is compared with literal bytes, and its output is then fed to PackageReader in
 * pieces, since a TCP read may end anywhere inside a package. The reader hands out whole packages
 * through hasPackage and take, and refuses a body longer than the bound given to its constructor.
 */
#include "pomelo/Package.h"

#include <gtest/gtest.h>

namespace pomelo {
namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

TEST(PackageTest, HeaderIsTypeAndThreeByteBigEndianLength)
{
    EXPECT_EQ(encodePackage(PackageType::Heartbeat), bytes({3, 0, 0, 0}));
    EXPECT_EQ(encodePackage(PackageType::Data, "ab"), bytes({4, 0, 0, 2, 'a', 'b'}));
    // This length has a different value in each of its three bytes, so a swapped or dropped byte
    // shows up.
    const std::string big(0x012345, 'x');
    const std::string encoded = encodePackage(PackageType::Kick, big);
    EXPECT_EQ(encoded.substr(0, 4), bytes({5, 0x01, 0x23, 0x45}));
    EXPECT_EQ(encoded.size(), 4 + big.size());
}

TEST(PackageTest, ReaderFramesSplitAndMergedStreams)
{
    const std::string stream = encodePackage(PackageType::Handshake, R"({"code":200})") +
                               encodePackage(PackageType::Heartbeat) +
                               encodePackage(PackageType::Data, std::string(300, 'd'));
    // A chunk of 1 splits every header, 3 stops one byte short of the first header's end, 4 ends
    // exactly on it, and the whole stream completes three packages in one feed.
    for (size_t chunk : {size_t(1), size_t(3), size_t(4), size_t(7), stream.size()}) {
        SCOPED_TRACE(chunk);
        PackageReader reader(1024);
        std::vector<Package> seen;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            ASSERT_TRUE(reader.feed(stream.data() + at, std::min(chunk, stream.size() - at)));
            while (reader.hasPackage()) {
                seen.push_back(reader.take());
            }
        }
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].type, 1);
        EXPECT_EQ(seen[0].body, R"({"code":200})");
        EXPECT_EQ(seen[1].type, 3);
        EXPECT_TRUE(seen[1].body.empty());
        EXPECT_EQ(seen[2].body, std::string(300, 'd'));
    }
}

TEST(PackageTest, LengthPastTheBoundFailsAtTheHeaderAndKeepsNothing)
{
    struct Case {
        size_t bound;
        size_t length;
        bool accepted;
    };
    // The bound is inclusive: with 16, a body of 16 passes and 17 fails.
    for (const Case c : {Case{16, 16, true}, Case{16, 17, false}, Case{1 << 20, 0xFFFFFF, false},
                         Case{kMaxPackageBodyOnWire, 0xFFFFFF, true}}) {
        SCOPED_TRACE(c.length);
        PackageReader reader(c.bound);
        const std::string header =
            bytes({4, int((c.length >> 16) & 0xFF), int((c.length >> 8) & 0xFF), int(c.length & 0xFF)});
        // Only the four header bytes are fed, so a refusal has to come from the announced length
        // alone, before any body arrives.
        EXPECT_EQ(reader.feed(header.data(), header.size()), c.accepted);
        EXPECT_EQ(reader.failed(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(reader.announcedLength(), c.length);
            EXPECT_FALSE(reader.feed("more", 4)) << "a failed reader stays failed";
            EXPECT_FALSE(reader.hasPackage());
        }
    }
}

TEST(PackageTest, UnknownTypesAreFramedLikeAnyOther)
{
    PackageReader reader(64);
    const std::string stream = bytes({9, 0, 0, 1, 'z'}) + encodePackage(PackageType::Heartbeat);
    // Framing relies on the length alone, so the heartbeat behind the unknown package is still
    // found at the right byte.
    ASSERT_TRUE(reader.feed(stream.data(), stream.size()));
    ASSERT_TRUE(reader.hasPackage());
    EXPECT_EQ(reader.take().type, 9);
    ASSERT_TRUE(reader.hasPackage());
    EXPECT_EQ(reader.take().type, 3);
}

} // namespace
} // namespace pomelo
