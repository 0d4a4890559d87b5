/*
 * Checks the size and picture of text labels, buttons, images and loading bars when their content
 * or state changes. The fixture cuts several named frames out of one small texture and puts them
 * into the shared frame cache, so the widgets load pictures by name without image files. The
 * frames use different parts of the texture, which lets a test tell from the rectangle which
 * picture is shown. A rule checked repeatedly is that a widget follows its content until it is
 * given a size, and then keeps that size.
 */
#include "engine/core/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace engine;

// The width and height checks on text measure this font, so they depend on the file at this path.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct WidgetLookTest : ::testing::Test {
    HeadlessDriver driver;
    Scene* scene = Scene::create();

    void SetUp() override
    {
        // 64 x 64 pixels with four bytes each, all 255, which makes an opaque white texture.
        Texture2D* texture = Texture2D::createFromPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255));
        auto& frames = SpriteFrameCache::getInstance();
        frames.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 40, 20)), "normal.png");
        frames.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 20, 40, 20)), "pressed.png");
        frames.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 40, 30, 10)), "small.png");
        frames.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 50, 60, 10)), "bar.png");
        driver.runScene(scene);
    }
    // The cache is shared by the whole process, so its frames are removed to keep them out of the
    // next test.
    void TearDown() override { SpriteFrameCache::getInstance().removeSpriteFrames(); }
};

TEST_F(WidgetLookTest, TextSizeIsKnownAsSoonAsTheTextOrFontChanges)
{
    Text* text = Text::create("Play", kFont, 30);
    const Size one = text->getContentSize();
    EXPECT_GT(one.width, 0.0f);
    EXPECT_GT(one.height, 0.0f);
    text->setString("Play Play");
    // The new text holds the old one twice plus a space. The factor 1.8 leaves room for rounding
    // and spacing; likewise 1.5 for the doubled font size below.
    EXPECT_GT(text->getContentSize().width, one.width * 1.8f);
    text->setFontSize(60);
    EXPECT_FLOAT_EQ(text->getFontSize(), 60.0f);
    EXPECT_GT(text->getContentSize().height, one.height * 1.5f);
    EXPECT_EQ(text->getFontName(), kFont);

    // A fixed area keeps its size whatever the text.
    text->setContentSize(Size(120, 50));
    text->setString("A much longer text than the area holds");
    EXPECT_EQ(text->getContentSize(), Size(120, 50));
    // Gives up the fixed area, so the width follows the long text again.
    text->ignoreContentAdaptWithSize(true);
    EXPECT_GT(text->getContentSize().width, 120.0f);
}

TEST_F(WidgetLookTest, ButtonShowsThePictureOfItsState)
{
    Button* button = Button::create("normal.png", "pressed.png", "", TextureResType::PLIST);
    EXPECT_EQ(button->getContentSize(), Size(40, 20)) << "the normal picture's size";
    button->setPosition(Vec2(360, 640));
    scene->addChild(button);
    // Kept for comparison: after the release, and again when disabled, the button has to show this
    // same object.
    Scale9Sprite* normal = button->getShownRenderer();
    ASSERT_NE(normal, nullptr);

    driver.press(Vec2(360, 640));
    driver.step();
    Scale9Sprite* pressed = button->getShownRenderer();
    EXPECT_NE(pressed, normal);
    EXPECT_EQ(pressed->getSpriteFrame()->getRect(), Rect(0, 20, 40, 20));
    EXPECT_FLOAT_EQ(pressed->getScale(), 1.0f) << "no zoom on press unless asked";
    driver.release(Vec2(360, 640));
    driver.step();
    EXPECT_EQ(button->getShownRenderer(), normal);

    // Without a disabled picture a disabled button shows the normal one.
    button->setEnabled(false);
    EXPECT_EQ(button->getShownRenderer(), normal);

    // A set size stays when the pictures change.
    button->setContentSize(Size(137, 59));
    // The new picture is only 30 x 10, so a button that still followed its picture would shrink
    // here.
    button->loadTextureNormal("small.png", TextureResType::PLIST);
    EXPECT_EQ(button->getContentSize(), Size(137, 59));
    EXPECT_EQ(button->getShownRenderer()->getContentSize(), Size(137, 59)) << "stretched over the size";

    // A button with no picture at all keeps the size it is given and still takes touches.
    Button* bare = Button::create();
    bare->ignoreContentAdaptWithSize(false);
    bare->setContentSize(Size(133, 133));
    EXPECT_EQ(bare->getContentSize(), Size(133, 133));
    EXPECT_EQ(bare->getShownRenderer(), nullptr);
    EXPECT_TRUE(bare->isTouchEnabled());
}

TEST_F(WidgetLookTest, ImageKeepsASetSizeWhenItsFrameChanges)
{
    ImageView* image = ImageView::create("normal.png", TextureResType::PLIST);
    EXPECT_EQ(image->getContentSize(), Size(40, 20));
    image->loadTexture("small.png", TextureResType::PLIST);
    EXPECT_EQ(image->getContentSize(), Size(30, 10)) << "follows its picture until sized";

    image->setScale9Enabled(true);
    image->setCapInsets(Rect(13, 14, 6, 4));
    image->setContentSize(Size(641, 130));
    // The picture changes from 30 x 10 to 40 x 20, yet both the widget and its renderer have to
    // stay at the size set above.
    image->loadTexture("normal.png", TextureResType::PLIST);
    EXPECT_EQ(image->getContentSize(), Size(641, 130));
    EXPECT_EQ(image->getVirtualRenderer()->getContentSize(), Size(641, 130));

    // A name that is not in the cache leaves the image without a picture, and the log has to
    // mention the name so the mistake can be found.
    image->loadTexture("missing.png", TextureResType::PLIST);
    EXPECT_FALSE(image->hasPicture());
    EXPECT_TRUE(driver.logs().contains("missing.png"));
}

TEST_F(WidgetLookTest, LoadingBarClampsItsPercentAndShowsThatPartOfThePicture)
{
    LoadingBar* bar = LoadingBar::create("bar.png", TextureResType::PLIST, 0);
    struct Case {
        float percent;
        float shown;
    };
    // Values outside 0..100 go to the nearer end. NaN needs a rule of its own, because comparisons
    // with it are false and an ordinary clamp can let it through.
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{50, 50}, Case{100, 100}, Case{140, 100},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.percent);
        bar->setPercent(c.percent);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.shown);
    }

    // A plain picture is cut, not squeezed.
    bar->setPercent(50);
    // Fetched once and used to the end, so changes of direction, percent and nine-patch mode have
    // to act on this same sprite.
    Scale9Sprite* shown = bar->getVirtualRenderer();
    EXPECT_EQ(shown->getContentSize(), Size(30, 10));
    EXPECT_EQ(shown->getSpriteFrame()->getRect(), Rect(0, 50, 30, 10));
    // Half of 60 is 30. Growing from the right shows the right half, so the cut starts at x 30 in
    // the texture and the sprite's right edge stays at 60.
    bar->setDirection(LoadingBar::Direction::RIGHT);
    EXPECT_EQ(shown->getSpriteFrame()->getRect(), Rect(30, 50, 30, 10));
    EXPECT_EQ(shown->getBoundingBox().getMaxX(), 60.0f) << "grows from the right end";

    // A nine-patch bar of a set size grows in length.
    bar->setDirection(LoadingBar::Direction::LEFT);
    bar->setScale9Enabled(true);
    // On the 60 x 10 picture this leaves caps of 10 at the left and right and 2 at the top and
    // bottom.
    bar->setCapInsets(Rect(10, 2, 40, 6));
    bar->setContentSize(Size(147, 12));
    bar->setPercent(200.0f * 5 / 10); // a progress of 10 over a target of 5
    EXPECT_EQ(shown->getContentSize(), Size(147, 12));
    bar->setPercent(25);
    // A quarter of 147 is 36.75. The length is not rounded to whole units, and the left edge stays
    // at 0.
    EXPECT_EQ(shown->getContentSize(), Size(36.75f, 12));
    EXPECT_EQ(shown->getBoundingBox().getMinX(), 0.0f);
}

} // namespace
