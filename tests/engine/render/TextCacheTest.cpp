// Drawn texts are kept and reused by what shapes their picture, within a
// byte bound.
#include "engine/render/TextCache.h"

#include "engine/render/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace engine;

const std::string kLatin = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fonts are read from fixed system paths, so a machine without them fails here instead
        // of in a puzzling comparison later.
        ASSERT_TRUE(std::filesystem::exists(kLatin));
        ASSERT_TRUE(std::filesystem::exists(kDejaVu));
        // The cache is shared by the whole process. Entries or a limit left by another test would
        // upset the counts, so both are reset before and after.
        cache.clear();
        cache.setByteLimit(TextCache::kDefaultByteLimit);
    }
    void TearDown() override
    {
        cache.clear();
        cache.setByteLimit(TextCache::kDefaultByteLimit);
    }

    // Each call builds a separate label, so two labels can share a picture only through the cache.
    static RefPtr<Label> make(const std::string& text, float size = 30, const std::string& font = kLatin)
    {
        return RefPtr<Label>(Label::createWithTTF(text, font, size));
    }

    TextCache& cache = TextCache::getInstance();
};

TEST_F(TextCacheTest, TheSameTextDrawnAlikeSharesOnePictureAndAnyDifferenceGetsItsOwn)
{
    RefPtr<Label> first = make("Moonlight Sonata");
    Texture2D* picture = first->getTexture();
    ASSERT_NE(picture, nullptr);
    // A copy of the bytes, still there to compare with once the cache has been cleared.
    const std::vector<uint8_t> pixels = picture->getPixels();

    RefPtr<Label> again = make("Moonlight Sonata");
    EXPECT_EQ(again->getTexture(), picture) << "a row showing a text seen before draws nothing new";

    // The kept picture is what drawing afresh gives.
    cache.clear();
    RefPtr<Label> fresh = make("Moonlight Sonata");
    ASSERT_NE(fresh->getTexture(), nullptr);
    EXPECT_EQ(fresh->getTexture()->getPixels(), pixels);

    // Each entry changes the base label in one respect. Alignment also sets the box, and since the
    // plain box picture is already in the seen list by then, the alignment alone must make the
    // difference.
    const std::vector<std::pair<const char*, std::function<void(Label&)>>> differences = {
        {"text", [](Label& l) { l.setString("Moonlight Sonatas"); }},
        {"size", [](Label& l) { l.setFontSize(31); }},
        {"font", [](Label& l) { l.setFontName(kDejaVu); }},
        {"colour", [](Label& l) { l.setTextColor(Color4B(255, 0, 0, 255)); }},
        {"outline", [](Label& l) { l.enableOutline(Color4B(0, 0, 0, 255), 2); }},
        {"shadow", [](Label& l) { l.enableShadow(Color4B(0, 0, 0, 128), Size(2, -2), 1); }},
        {"box", [](Label& l) { l.setDimensions(400, 80); }},
        {"alignment",
         [](Label& l) {
             l.setDimensions(400, 80);
             l.setHorizontalAlignment(TextHAlignment::Right);
         }},
        {"wrapping", [](Label& l) { l.setMaxLineWidth(120); }},
    };
    std::vector<Texture2D*> seen{fresh->getTexture()};
    // Holds the labels so their textures stay alive. A freed texture's address could be used again
    // and look like a shared picture.
    std::vector<RefPtr<Label>> keep;
    for (const auto& [what, change] : differences) {
        SCOPED_TRACE(what);
        RefPtr<Label> other = make("Moonlight Sonata");
        change(*other);
        Texture2D* texture = other->getTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), texture), seen.end());
        seen.push_back(texture);
        keep.push_back(other);
    }
    // Changing back finds the first picture again.
    keep.front()->setString("Moonlight Sonata");
    // The front label is the one whose text was changed, so restoring the text makes it equal to
    // the base label again.
    EXPECT_EQ(keep.front()->getTexture(), fresh->getTexture());
}

TEST_F(TextCacheTest, LeastRecentlyUsedPicturesGoPastTheBoundAndHugeOnesAreNotKept)
{
    RefPtr<Label> probe = make("row 0");
    const size_t one = probe->getTexture()->getPixels().size();
    cache.clear();
    // The bound is 4.5 rows, so a fifth row forces one out. A quarter of it is 1.125 rows, which
    // leaves a single row small enough to be kept.
    cache.setByteLimit(one * 4 + one / 2); // room for four such rows

    for (int row = 0; row < 4; ++row) {
        // The label is gone at the end of the statement, so the count below shows that the cache
        // itself keeps the pictures.
        make("row " + std::to_string(row))->getTexture();
    }
    EXPECT_EQ(cache.size(), 4u);
    make("row 0")->getTexture(); // used again: now the most recent
    // Read after row 0 was used again, so that hit is already part of the starting figure.
    const uint64_t hits = cache.hits();
    make("row 4")->getTexture(); // row 1 goes
    EXPECT_LE(cache.bytes(), cache.byteLimit());
    EXPECT_EQ(cache.size(), 4u);
    make("row 0")->getTexture();
    EXPECT_EQ(cache.hits(), hits + 1) << "row 0 was kept";
    make("row 1")->getTexture();
    // The count has not moved since row 0 was found, so row 1 had to be drawn again.
    EXPECT_EQ(cache.hits(), hits + 1) << "row 1 went first";

    // A picture above a quarter of the bound is drawn but not kept.
    RefPtr<Label> big = make("a long title that takes far more room than a row", 60);
    ASSERT_NE(big->getTexture(), nullptr);
    // Still four, so the large picture did not push out any rows either.
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_LE(cache.bytes(), cache.byteLimit());

    // Nothing is drawn between this call and the check, so the eviction has to happen inside the
    // setter.
    cache.setByteLimit(one);
    EXPECT_LE(cache.bytes(), one) << "a lower bound evicts at once";
}

} // namespace
