#include "engine/render/Scale9Sprite.h"

#include "RenderTestSupport.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

class Scale9SpriteTest : public rendertest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    }
    HeadlessDriver driver;
};

void expectNear(Vec2 actual, Vec2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// The 40 x 30 "panel.png" sits at the sheet's (0, 0); the sheet is 64 x 32.
TEST_F(Scale9SpriteTest, NineQuadsKeepCornersAndStretchTheMiddle)
{
    RefPtr<Scale9Sprite> patch(Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 8, 20, 14)));
    EXPECT_EQ(patch->getContentSize(), Size(40, 30));
    patch->setContentSize(Size(100, 60));
    const std::vector<Vertex>& quads = patch->getLocalQuads();
    ASSERT_EQ(patch->getQuadCount(), 9u);

    // First quad: the top-left corner, 10 x 8 in the frame and on screen.
    expectNear(quads[0].position, Vec2(0, 52));
    expectNear(quads[3].position, Vec2(10, 60));
    expectNear(quads[0].tex, Vec2(0, 8.0f / 32));
    expectNear(quads[3].tex, Vec2(10.0f / 64, 0));
    // Fifth: the middle, stretched to 80 x 44, showing the frame's 20 x 14 centre.
    expectNear(quads[16].position, Vec2(10, 8));
    expectNear(quads[19].position, Vec2(90, 52));
    expectNear(quads[16].tex, Vec2(10.0f / 64, 22.0f / 32));
    expectNear(quads[19].tex, Vec2(30.0f / 64, 8.0f / 32));
    // Last: the bottom-right corner.
    expectNear(quads[32].position, Vec2(90, 0));
    expectNear(quads[35].position, Vec2(100, 8));
    expectNear(quads[35].tex, Vec2(40.0f / 64, 22.0f / 32));
}

TEST_F(Scale9SpriteTest, QuadCountFollowsTheInsetsAndTheSize)
{
    struct Case {
        Rect insets;
        Size size;
        size_t quads;
    };
    const Case cases[] = {
        {Rect(), Size(100, 60), 1},              // no insets: one stretched quad
        {Rect(0, 8, 40, 14), Size(100, 60), 3},  // full-width middle: rows only
        {Rect(10, 0, 20, 30), Size(100, 60), 3}, // full-height middle: columns only
        {Rect(10, 8, 20, 14), Size(15, 60), 6},  // narrower than both borders: no middle column
        {Rect(10, 8, 0, 0), Size(100, 60), 9},   // zero-size middle still stretches its edge line
        {Rect(10, 8, 20, 14), Size(0, 60), 0},   // nothing to draw
    };
    for (const Case& c : cases) {
        RefPtr<Scale9Sprite> patch(Scale9Sprite::createWithSpriteFrameName("panel.png", c.insets));
        patch->setContentSize(c.size);
        EXPECT_EQ(patch->getQuadCount(), c.quads)
            << c.insets.origin.x << "," << c.insets.origin.y << " " << c.size.width;
    }

    // Borders shrink in proportion: 15 wide with 10 + 10 borders gives 7.5 each.
    RefPtr<Scale9Sprite> narrow(Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 8, 20, 14)));
    narrow->setContentSize(Size(15, 60));
    EXPECT_FLOAT_EQ(narrow->getLocalQuads()[1].position.x, 7.5f);
    EXPECT_FLOAT_EQ(narrow->getLocalQuads()[5].position.x, 15.0f);
}

TEST_F(Scale9SpriteTest, ContentSizeIsKeptWhenTheFrameChanges)
{
    RefPtr<Scale9Sprite> frame(Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(13, 14, 6, 4)));
    frame->setContentSize(Size(641, 130));
    frame->setSpriteFrame("tall.png");
    EXPECT_EQ(frame->getContentSize(), Size(641, 130));
    frame->setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName("panel.png"));
    EXPECT_EQ(frame->getContentSize(), Size(641, 130));
    EXPECT_EQ(frame->getQuadCount(), 9u);
    // The quads follow the new frame's insets at the kept size.
    EXPECT_FLOAT_EQ(frame->getLocalQuads().back().position.x, 641.0f);

    // A node that starts without a frame takes the first frame's size.
    RefPtr<Scale9Sprite> late(Scale9Sprite::create());
    late->setSpriteFrame("tall.png");
    EXPECT_EQ(late->getContentSize(), Size(10, 20));
    late->setSpriteFrame("panel.png");
    EXPECT_EQ(late->getContentSize(), Size(10, 20));

    // The size set before any frame arrives is kept too.
    RefPtr<Scale9Sprite> sized(Scale9Sprite::create());
    sized->setPreferredSize(Size(147, 12));
    sized->setSpriteFrame("panel.png");
    EXPECT_EQ(sized->getPreferredSize(), Size(147, 12));
}

TEST_F(Scale9SpriteTest, RotatedFramesMapLikeASprite)
{
    SpriteFrame* tall = SpriteFrameCache::getInstance().getSpriteFrameByName("tall.png");
    ASSERT_TRUE(tall && tall->isRotated());
    RefPtr<Scale9Sprite> patch(Scale9Sprite::createWithSpriteFrame(tall));
    Vertex expected[4];
    Sprite::frameQuad(*tall, Rect(0, 0, 10, 20), false, false, expected);
    ASSERT_EQ(patch->getQuadCount(), 1u);
    for (int i = 0; i < 4; ++i) {
        expectNear(patch->getLocalQuads()[static_cast<size_t>(i)].tex, expected[i].tex);
    }

    // Split in three rows, the middle row's texture still lies inside the stored frame.
    patch->setCapInsets(Rect(0, 5, 10, 10));
    patch->setContentSize(Size(10, 100));
    ASSERT_EQ(patch->getQuadCount(), 3u);
    for (const Vertex& v : patch->getLocalQuads()) {
        EXPECT_GE(v.tex.x, 40.0f / 64 - 1e-5f);
        EXPECT_LE(v.tex.x, 60.0f / 64 + 1e-5f);
        EXPECT_LE(v.tex.y, 10.0f / 32 + 1e-5f);
    }
}

TEST_F(Scale9SpriteTest, DrawsItsQuadsPlacedColouredAndFaded)
{
    RefPtr<Scale9Sprite> patch(Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 8, 20, 14)));
    patch->setContentSize(Size(100, 60));
    patch->setColor(Color3B(200, 100, 50));
    patch->setOpacity(128);
    RecordingRenderer recorder;
    patch->draw(recorder, AffineTransform::translation(5, 7));
    ASSERT_EQ(recorder.list().commands().size(), 1u);
    EXPECT_EQ(recorder.list().triangleCount(), 18u);
    EXPECT_EQ(recorder.list().commands()[0].texture.get(), patch->getTexture());
    const Rect box = recorder.list().bounds();
    EXPECT_EQ(box, Rect(5, 7, 100, 60));
    EXPECT_EQ(recorder.list().vertices()[0].color, Color4B(200, 100, 50, 128));
}

TEST_F(Scale9SpriteTest, MissingFrameOrFileLogsAndDrawsNothing)
{
    RefPtr<Scale9Sprite> noFrame(Scale9Sprite::createWithSpriteFrameName("nowhere.png", Rect(1, 1, 1, 1)));
    RefPtr<Scale9Sprite> noFile(Scale9Sprite::create("nowhere-file.png"));
    EXPECT_TRUE(driver.logs().contains("nowhere.png"));
    EXPECT_TRUE(driver.logs().contains("nowhere-file.png"));
    for (Scale9Sprite* patch : {noFrame.get(), noFile.get()}) {
        ASSERT_NE(patch, nullptr);
        EXPECT_TRUE(patch->isEmpty());
        patch->setContentSize(Size(50, 50));
        RecordingRenderer recorder;
        patch->draw(recorder, AffineTransform::identity());
        EXPECT_TRUE(recorder.list().empty());
    }
}

} // namespace
