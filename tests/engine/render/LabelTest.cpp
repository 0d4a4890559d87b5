/*
 * Checks that labels measure, wrap, rasterise and draw text with real system fonts, and that font
 * lookup copes with missing files and changing search paths. Most tests build a label, change one
 * property and read the content size, which must be right at once without any drawing. Others
 * fetch the texture and inspect its RGBA bytes, or draw into a recorder and compare the recorded
 * bounds. The default font file, the font cache and the search paths are shared between tests, so
 * whoever changes the default font or the paths has to put them back.
 */
#include "engine/render/Label.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/FontCache.h"
#include "engine/render/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

// System fonts from fonts-noto-core, fonts-noto-cjk and fonts-dejavu-core.
const std::string kLatin = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const std::string kArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
const std::string kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The default font is process-wide state. It is cleared both before and after a test, so a
// fallback set in one test cannot hide a missing font in the next.
class LabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& font : {kLatin, kArabic, kCjk, kDejaVu}) {
            // A missing font package stops the test here with a hint, instead of showing up later
            // as odd widths.
            ASSERT_TRUE(std::filesystem::exists(font)) << font << " (see scripts/packages.txt)";
        }
        Label::setDefaultFontFile("");
    }
    void TearDown() override { Label::setDefaultFontFile(""); }

    static RefPtr<Label> make(const std::string& font, float size, const std::string& text = "")
    {
        return RefPtr<Label>(Label::createWithTTF(text, font, size));
    }
};

TEST_F(LabelTest, WidthIsKnownRightAfterSetStringInEveryScript)
{
    struct Case {
        const char* script;
        const std::string& font;
        std::string shortText;
        std::string longText;
    };
    const Case cases[] = {
        {"latin", kLatin, "Play", "Play again now"},
        {"cyrillic", kLatin, "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C",
         "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C \xD1\x81\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0"},
        {"arabic", kArabic, "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA8",
         "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA8 \xD9\x85\xD8\xB1\xD8\xA9 \xD8\xA3\xD8\xAE\xD8\xB1\xD9\x89"},
        {"cjk", kCjk, "\xE5\xBC\x80\xE5\xA7\x8B",
         "\xE5\xBC\x80\xE5\xA7\x8B\xE6\xB8\xB8\xE6\x88\x8F\xE5\x90\xA7"},
    };
    for (const Case& c : cases) {
        RefPtr<Label> label = make(c.font, 40);
        // A label with a font but no text has no size at all, not even the height of one line.
        EXPECT_EQ(label->getContentSize(), Size()) << c.script;
        label->setString(c.shortText);
        const float shortWidth = label->getContentSize().width;
        EXPECT_GT(shortWidth, 20.0f) << c.script;
        EXPECT_FLOAT_EQ(label->getContentSize().height, label->getLineHeight()) << c.script;
        label->setString(c.longText);
        // The factor of 1.5 proves that the width was measured again for the new string; a stale
        // width would equal the short one.
        EXPECT_GT(label->getContentSize().width, shortWidth * 1.5f) << c.script;
        EXPECT_EQ(label->getStringNumLines(), 1) << c.script;
    }

    // CJK glyphs are one em wide: five of them at 40 px are about 200 px.
    RefPtr<Label> cjk = make(kCjk, 40, "\xE5\xBC\x80\xE5\xA7\x8B\xE6\xB8\xB8\xE6\x88\x8F\xE5\x90\xA7");
    // The tolerance of 12 allows for small differences in glyph advances around 5 x 40 = 200.
    EXPECT_NEAR(cjk->getContentSize().width, 200.0f, 12.0f);
    // Proportional Latin: narrow letters measure narrower than wide ones.
    EXPECT_LT(make(kLatin, 40, "iiii")->getContentSize().width,
              make(kLatin, 40, "MMMM")->getContentSize().width);
}

TEST_F(LabelTest, ArabicIsShapedIntoJoinedForms)
{
    // Joined initial and medial forms of seen are far narrower than four isolated ones.
    const std::string seen = "\xD8\xB3";
    // Four letters in one string can join, while a single letter takes its isolated form. If
    // shaping were skipped, both widths would be about equal and the 0.8 limit would fail.
    const float joined = make(kArabic, 40, seen + seen + seen + seen)->getContentSize().width;
    const float isolated = make(kArabic, 40, seen)->getContentSize().width * 4;
    EXPECT_LT(joined, isolated * 0.8f);
}

TEST_F(LabelTest, SizeFollowsFontSizeFontAndOutline)
{
    RefPtr<Label> label = make(kLatin, 20, "Continue");
    const Size small = label->getContentSize();
    label->setFontSize(40);
    // Doubling the font size should double both measures; the tolerance of 0.2 leaves room for
    // metrics that do not scale exactly.
    EXPECT_NEAR(label->getContentSize().width / small.width, 2.0f, 0.2f);
    EXPECT_NEAR(label->getContentSize().height / small.height, 2.0f, 0.2f);

    const float noto = label->getContentSize().width;
    label->setFontName(kDejaVu);
    EXPECT_EQ(label->getFontName(), kDejaVu);
    EXPECT_NE(label->getContentSize().width, noto);

    const Size plain = label->getContentSize();
    label->enableOutline(Color4B(113, 118, 233, 150), 2);
    // An outline of 2 adds its width on both sides, so each measure grows by 2 + 2 = 4. Setting
    // the outline back to 0 must restore the plain size exactly.
    EXPECT_FLOAT_EQ(label->getContentSize().width, plain.width + 4);
    EXPECT_FLOAT_EQ(label->getContentSize().height, plain.height + 4);
    label->enableOutline(Color4B(113, 118, 233, 150), 0);
    EXPECT_EQ(label->getContentSize(), plain);
}

TEST_F(LabelTest, WrapsInsideFixedDimensionsAndMaxLineWidth)
{
    RefPtr<Label> toast = make(kLatin, 30, "Your progress was saved and the next song is ready to play");
    // A height of 0 leaves the height free. The width is fixed at 480 even when the widest line is
    // shorter, and the height follows from the number of lines.
    toast->setDimensions(480, 0);
    EXPECT_FLOAT_EQ(toast->getContentSize().width, 480.0f);
    ASSERT_GT(toast->getStringNumLines(), 1);
    for (float width : toast->getLineWidths()) {
        EXPECT_LE(width, 480.0f);
    }
    EXPECT_FLOAT_EQ(toast->getContentSize().height, toast->getLineHeight() * toast->getStringNumLines());
    for (const std::string& line : toast->getLines()) {
        // The space at which a line breaks is dropped, so it neither counts towards the width nor
        // ends the line.
        EXPECT_NE(line.back(), ' ');
    }

    toast->setDimensions(480, 300);
    // With both dimensions fixed the content size is exactly that area, whatever the text needs.
    EXPECT_EQ(toast->getContentSize(), Size(480, 300));

    // CJK wraps between characters and stays as narrow as its widest line.
    RefPtr<Label> cjk = make(kCjk, 40, "\xE5\xBC\x80\xE5\xA7\x8B\xE6\xB8\xB8\xE6\x88\x8F\xE5\x90\xA7");
    cjk->setMaxLineWidth(100);
    // Two glyphs of about 40 fit into 100 and a third would reach 120, so five glyphs split into 2
    // + 2 + 1.
    EXPECT_EQ(cjk->getStringNumLines(), 3);
    const auto& widths = cjk->getLineWidths();
    EXPECT_FLOAT_EQ(cjk->getContentSize().width, *std::max_element(widths.begin(), widths.end()));
    EXPECT_LE(cjk->getContentSize().width, 100.0f);

    // Arabic wraps at its spaces.
    RefPtr<Label> arabic =
        make(kArabic, 40,
             "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA8 \xD9\x85\xD8\xB1\xD8\xA9 \xD8\xA3\xD8\xAE\xD8\xB1\xD9\x89");
    // The limit is 70 percent of the width on one line, so the three words cannot stay together.
    arabic->setWidth(arabic->getContentSize().width * 0.7f);
    EXPECT_EQ(arabic->getStringNumLines(), 2);
    // Equal first and last positions mean at most one space, so the first line holds no more than
    // two words.
    EXPECT_EQ(arabic->getLines()[0].find(' '), arabic->getLines()[0].rfind(' '));
}

TEST_F(LabelTest, MissingFontLogsOnceAndFallsBackToTheDefault)
{
    LogCapture logs;
    Label::setDefaultFontFile(kDejaVu);
    RefPtr<Label> first = make("fonts/nowhere-a.ttf", 30, "Hello");
    EXPECT_TRUE(logs.contains("nowhere-a.ttf"));
    EXPECT_TRUE(first->hasFont());
    EXPECT_GT(first->getContentSize().width, 0.0f);
    // Counted after the first failure. Neither a second label with the same path nor a new size
    // may log again.
    const size_t lines = logs.lineCount();
    RefPtr<Label> second = make("fonts/nowhere-a.ttf", 30, "Hello again");
    second->setFontSize(31);
    EXPECT_EQ(logs.lineCount(), lines);

    // Without a usable default the label measures and draws nothing.
    Label::setDefaultFontFile("fonts/nowhere-default.ttf");
    // The requested font and the default both fail here, and both names have to appear in the log.
    RefPtr<Label> bare = make("fonts/nowhere-b.ttf", 30, "Hello");
    EXPECT_TRUE(logs.contains("nowhere-b.ttf"));
    EXPECT_TRUE(logs.contains("nowhere-default.ttf"));
    // With an empty default and an empty font name there is nothing to open, which must end in the
    // same state as two failed files.
    Label::setDefaultFontFile("");
    RefPtr<Label> none = make("", 30, "Hello");
    for (Label* label : {bare.get(), none.get()}) {
        EXPECT_FALSE(label->hasFont());
        EXPECT_EQ(label->getContentSize(), Size());
        EXPECT_EQ(label->getTexture(), nullptr);
        RecordingRenderer recorder;
        label->draw(recorder, AffineTransform::identity());
        EXPECT_TRUE(recorder.list().empty());
    }

    // A file that exists but is no font is logged too, not a crash.
    RefPtr<Label> broken = make(std::string(ARPENWELL_FIXTURE_DIR) + "/render/sheet.plist", 30, "Hello");
    // The default font is still empty at this point, so no fallback can supply a font and hide the
    // failure.
    EXPECT_FALSE(broken->hasFont());
    EXPECT_TRUE(logs.contains("sheet.plist"));
}

// Finds the highest alpha in an RGBA texture by reading every fourth byte from index 3. A texture
// without pixels gives 0.
uint8_t maxAlpha(const Texture2D& texture)
{
    uint8_t best = 0;
    for (size_t i = 3; i < texture.getPixels().size(); i += 4) {
        best = std::max(best, texture.getPixels()[i]);
    }
    return best;
}

// Hands the test a pointer to the four bytes of one pixel at a time and stops at the first match.
// The bound i + 3 keeps the read inside the buffer, and a texture without pixels gives false.
bool hasPixel(const Texture2D& texture, const std::function<bool(const uint8_t*)>& test)
{
    for (size_t i = 0; i + 3 < texture.getPixels().size(); i += 4) {
        if (test(&texture.getPixels()[i])) {
            return true;
        }
    }
    return false;
}

TEST_F(LabelTest, RasterisesTextOutlineAndShadowOnceUntilAChange)
{
    RefPtr<Label> label = make(kLatin, 30, "Lv12");
    label->setTextColor(Color4B(93, 92, 101, 200));
    Texture2D* texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    // The same pointer shows that the picture was kept and not drawn again.
    EXPECT_EQ(label->getTexture(), texture);
    EXPECT_EQ(texture->getPixelsWide(), static_cast<int>(std::ceil(label->getContentSize().width)));
    EXPECT_EQ(maxAlpha(*texture), 200); // the colour's own alpha shows

    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    label->setTextColor(Color4B(0, 0, 255, 255));
    Texture2D* outlined = label->getTexture();
    ASSERT_NE(outlined, nullptr);
    // Outline and fill use pure red and pure blue, so a strong pixel of each proves that both were
    // drawn and that neither covers the other completely.
    EXPECT_TRUE(hasPixel(*outlined, [](const uint8_t* p) { return p[0] > 200 && p[2] < 50 && p[3] > 200; }));
    EXPECT_TRUE(hasPixel(*outlined, [](const uint8_t* p) { return p[2] > 200 && p[0] < 50 && p[3] > 200; }));
    // The same outline set again (as a recycled row does) keeps the picture; a new colour does not.
    RefPtr<Texture2D> keptOutlined(outlined);
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getTexture(), outlined);
    label->enableOutline(Color4B(0, 255, 0, 255), 2);
    ASSERT_NE(label->getTexture(), outlined);
    EXPECT_TRUE(hasPixel(*label->getTexture(), [](const uint8_t* p) { return p[1] > 200 && p[0] < 50; }));

    // A shadow offset by (2, -2) widens the picture right and down.
    RefPtr<Label> banner = make(kLatin, 40, "GREAT");
    const Size content = banner->getContentSize();
    banner->enableShadow(Color4B(0, 0, 0, 100), Size(2, -2), 0);
    Texture2D* shadowed = banner->getTexture();
    ASSERT_NE(shadowed, nullptr);
    // The picture grows by the size of the offset, 2 in each direction, while the content size
    // used for layout stays as it was.
    EXPECT_EQ(shadowed->getPixelsWide(), static_cast<int>(std::ceil(content.width)) + 2);
    EXPECT_EQ(shadowed->getPixelsHigh(), static_cast<int>(std::ceil(content.height)) + 2);
    EXPECT_EQ(banner->getContentSize(), content); // the shadow does not change the size
    // The shadow's own alpha is 100, so a black pixel above 80 and not above 100 belongs to the
    // shadow.
    EXPECT_TRUE(hasPixel(*shadowed, [](const uint8_t* p) { return p[0] == 0 && p[3] > 80 && p[3] <= 100; }));
    RefPtr<Texture2D> keptShadowed(shadowed);
    banner->enableShadow(Color4B(0, 0, 0, 100), Size(2, -2), 0);
    EXPECT_EQ(banner->getTexture(), shadowed);

    RecordingRenderer recorder;
    // Opacity goes into the vertex colour, so fading the label keeps the texture that was already
    // made.
    banner->setOpacity(128);
    banner->draw(recorder, AffineTransform::translation(10, 20));
    ASSERT_EQ(recorder.list().commands().size(), 1u);
    EXPECT_EQ(recorder.list().commands()[0].texture.get(), shadowed);
    const Rect box = recorder.list().bounds();
    EXPECT_FLOAT_EQ(box.getMinX(), 10.0f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 20.0f + content.height);
    // The y axis points up: the text starts at 20 and the shadow reaches 2 below it, so the quad
    // begins at 18 although the node was placed at 20.
    EXPECT_FLOAT_EQ(box.getMinY(), 20.0f - 2.0f);
    EXPECT_EQ(recorder.list().vertices()[0].color.a, 128);
}

// Font paths are kept between lookups; what the search paths find must still win.
TEST_F(LabelTest, FontNamesFollowTheSearchPaths)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs in parallel processes apart, and the removal clears what an
    // earlier run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("label-fonts-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    fs::copy_file(kLatin, root / "a" / "row.ttf");
    FileUtils& files = FileUtils::getInstance();
    // The search paths belong to a singleton and must be restored at the end. The checks in
    // between are EXPECT, so a failed one still reaches the clean-up.
    const std::vector<std::string> saved = files.getSearchPaths();
    FontCache& cache = FontCache::getInstance();

    files.setSearchPaths({(root / "b").string(), (root / "a").string()});
    // Directory b comes first but does not hold the file yet, so the search goes on to a. A name
    // found nowhere resolves to an empty string.
    EXPECT_EQ(cache.resolve("row.ttf"), (root / "a" / "row.ttf").string());
    EXPECT_EQ(cache.resolve("later.ttf"), "");
    fs::copy_file(kDejaVu, root / "a" / "later.ttf");
    EXPECT_EQ(cache.resolve("later.ttf"), (root / "a" / "later.ttf").string()); // a miss is not kept

    fs::copy_file(kDejaVu, root / "b" / "row.ttf");
    // The list is the same as before, yet setting it again must bring a fresh search that finds
    // the new file in b, ahead of the path already resolved in a.
    files.setSearchPaths({(root / "b").string(), (root / "a").string()});
    EXPECT_EQ(cache.resolve("row.ttf"), (root / "b" / "row.ttf").string());
    files.setSearchPaths({(root / "a").string()});
    EXPECT_EQ(cache.resolve("row.ttf"), (root / "a" / "row.ttf").string());

    files.setSearchPaths(saved);
    fs::remove_all(root);
}

TEST_F(LabelTest, LabelsSurviveTheFontCacheBeingCleared)
{
    RefPtr<Label> label = make(kLatin, 30, "Settings");
    const Size size = label->getContentSize();
    // The label was measured with a font from this cache, so emptying the cache must not leave it
    // with a font it can no longer use.
    FontCache::getInstance().clear();
    EXPECT_EQ(FontCache::getInstance().size(), 0u);
    ASSERT_NE(label->getTexture(), nullptr); // reopened on use
    label->setString("Settings!");
    EXPECT_GT(label->getContentSize().width, size.width);
}

TEST_F(LabelTest, VerticalAlignmentPlacesTextInsideTheArea)
{
    RefPtr<Label> label = make(kLatin, 30, "Get");
    // Measured before the area is fixed, because afterwards the content height would be 200
    // instead of the height of the text.
    const float textHeight = label->getContentSize().height;
    label->setDimensions(300, 200);
    struct Case {
        TextVAlignment align;
        float top;
    };
    // The expected value is the top edge of the text with y pointing up. For a text height of 40
    // in the area of 200, the tops would be 200, 100 + 20 = 120 and 40.
    for (const Case& c :
         {Case{TextVAlignment::Top, 200.0f}, Case{TextVAlignment::Center, 100.0f + textHeight / 2},
          Case{TextVAlignment::Bottom, textHeight}}) {
        label->setVerticalAlignment(c.align);
        RecordingRenderer recorder;
        label->draw(recorder, AffineTransform::identity());
        EXPECT_NEAR(recorder.list().bounds().getMaxY(), c.top, 1.0f);
    }
}

} // namespace
