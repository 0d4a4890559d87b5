/*
 * Checks how a clipping node turns its stencil and children into a single clip command, and how
 * the mask rules behind that command treat plain data. The node tests share a fixture holding a
 * disc stencil, a clipping node and one dot picture. A test changes one of these, visits the node
 * with a renderer, then reads the command the node kept or the totals the renderer counted. The
 * recording is made during a visit, so a change has to be followed by another visit before it is
 * checked. The last two suites need no nodes and feed alphas, pixels and hand-built commands
 * straight to the mask code.
 */
#include "engine/render/ClippingNode.h"

#include "RenderTestSupport.h"
#include "engine/render/ClipMask.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/testing/HeadlessDriver.h"

#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace engine;

class ClippingNodeTest : public rendertest::RenderTest {
protected:
    // A 16 x 16 disc stencil at (10, 10), scale 2, with a picture child.
    void SetUp() override
    {
        RenderTest::SetUp();
        stencil = Sprite::create("disc.png");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a stencil
        // that failed to load.
        ASSERT_FALSE(stencil->isEmpty());
        stencil->setPosition(10, 10);
        stencil->setScale(2.0f);
        clip = ClippingNode::create(stencil.get());
        clip->setPosition(100, 200);
        clip->setContentSize(stencil->getContentSize());
        picture = Sprite::create("dot.png");
        picture->setScale(10.0f);
        clip->addChild(picture.get());
    }

    // Returns a reference to the node's latest recording, not a snapshot. Read what is needed from
    // it before the next visit, or copy the value out as the fingerprint test does.
    const ClipCommand& visitOnce(Renderer& renderer)
    {
        clip->visit(renderer, AffineTransform::identity());
        return clip->getLastClip();
    }

    // Declared before the nodes, so it is destroyed after they have released their references.
    HeadlessDriver driver;
    RefPtr<Sprite> stencil;
    RefPtr<ClippingNode> clip;
    RefPtr<Sprite> picture;
};

TEST_F(ClippingNodeTest, ChildrenAndStencilGoIntoOneClipInTheNodeSpace)
{
    clip->setAlphaThreshold(0.5f);
    RecordingRenderer outer;
    visitOnce(outer);
    // The outer renderer sees one clipped draw and never the stencil or children themselves.
    ASSERT_EQ(outer.list().commands().size(), 1u);
    ASSERT_EQ(outer.list().commands()[0].kind, DrawCommand::Kind::Clip);
    const ClipCommand& drawn = *outer.list().commands()[0].clip;
    EXPECT_FLOAT_EQ(drawn.alphaThreshold, 0.5f);
    EXPECT_FALSE(drawn.inverted);
    // Stencil: 16 x 16 scaled 2, centred on (10, 10) inside the clipping node at (100, 200).
    EXPECT_EQ(drawn.stencil.bounds(), Rect(94, 194, 32, 32));
    EXPECT_EQ(drawn.stencil.commands()[0].texture.get(), stencil->getTexture());
    // Content: the 4 x 4 dot scaled 10 around the node origin.
    EXPECT_EQ(drawn.content.bounds(), Rect(80, 180, 40, 40));
    // Without inversion the bounds are the overlap of stencil and content: x runs from 94 to
    // min(126, 120) and y from 194 to min(226, 220), which leaves 26 x 26.
    EXPECT_EQ(drawn.bounds(), Rect(94, 194, 26, 26));
    EXPECT_EQ(drawn.owner, clip->getLastClip().owner);

    clip->setInverted(true);
    // A threshold above the range is clamped to 1.
    clip->setAlphaThreshold(3.0f);
    visitOnce(outer);
    EXPECT_TRUE(clip->getLastClip().inverted);
    EXPECT_FLOAT_EQ(clip->getLastClip().alphaThreshold, 1.0f);
    // An inverted clip shows what lies outside the stencil, so the stencil can no longer narrow
    // the bounds and the whole 40 x 40 content area counts.
    EXPECT_EQ(clip->getLastClip().bounds(), Rect(80, 180, 40, 40));
}

TEST_F(ClippingNodeTest, NothingIsDrawnWhenHiddenOrEmpty)
{
    NullRenderer renderer;
    clip->setVisible(false);
    visitOnce(renderer);
    clip->setVisible(true);
    picture->setVisible(false);
    visitOnce(renderer);
    // The counter adds up over visits, so one zero here covers both the hidden node and the node
    // whose single child is hidden.
    EXPECT_EQ(renderer.clips(), 0u);
    picture->setVisible(true);
    visitOnce(renderer);
    EXPECT_EQ(renderer.clips(), 1u);
}

TEST_F(ClippingNodeTest, FingerprintChangesOnlyWithThePicture)
{
    NullRenderer renderer;
    const uint64_t first = visitOnce(renderer).fingerprint();
    // A second visit with nothing changed must give the same value, otherwise the inequality
    // checks below would prove nothing.
    EXPECT_EQ(visitOnce(renderer).fingerprint(), first);

    Texture2D* dot = picture->getTexture();
    ASSERT_NE(dot, nullptr);
    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // Each entry changes one input of the picture and then puts it back. The last one writes back
    // identical bytes and still has to change the fingerprint, so replacing pixels counts as a
    // change even when the values match.
    const Change changes[] = {
        {"child moved", [&] { picture->setPosition(5, 0); }, [&] { picture->setPosition(0, 0); }},
        {"child faded", [&] { picture->setOpacity(100); }, [&] { picture->setOpacity(255); }},
        {"stencil turned", [&] { stencil->setRotation(30); }, [&] { stencil->setRotation(0); }},
        {"stencil frame", [&] { stencil->setTexture("dot.png"); }, [&] { stencil->setTexture("disc.png"); }},
        {"threshold", [&] { clip->setAlphaThreshold(0.5f); }, [&] { clip->setAlphaThreshold(0.0f); }},
        {"inverted", [&] { clip->setInverted(true); }, [&] { clip->setInverted(false); }},
        {"child pixels", [dot] { dot->replacePixels(std::vector<uint8_t>(dot->getPixels())); }, [] {}},
    };
    uint64_t expected = first;
    for (const Change& change : changes) {
        change.apply();
        EXPECT_NE(visitOnce(renderer).fingerprint(), expected) << change.what;
        change.undo();
        // Taken afresh instead of comparing with the first value, because the pixel replacement
        // has no undo and leaves a new fingerprint behind.
        expected = visitOnce(renderer).fingerprint();
    }
    // A move of the whole clipping node moves the picture as well.
    clip->setPosition(101, 200);
    EXPECT_NE(visitOnce(renderer).fingerprint(), expected);
}

TEST_F(ClippingNodeTest, OpacityCascadesToChildrenButNotToTheStencil)
{
    clip->setCascadeOpacityEnabled(true);
    clip->setOpacity(0);
    NullRenderer renderer;
    // Check this result before the opacity changes again, since the next visit records a new clip.
    const ClipCommand& drawnClip = visitOnce(renderer);
    EXPECT_TRUE(drawnClip.content.empty()); // a fully faded sprite draws nothing
    clip->setOpacity(100);
    const ClipCommand& faded = visitOnce(renderer);
    ASSERT_FALSE(faded.content.empty());
    // The child's own opacity is 255, so the node's 100 arrives unchanged. The stencil keeps 255,
    // because fading it would alter which pixels pass the threshold.
    EXPECT_EQ(faded.content.vertices()[0].color.a, 100);
    EXPECT_EQ(faded.stencil.vertices()[0].color.a, 255);
}

TEST_F(ClippingNodeTest, NestedClipsAreRecordedInsideTheOuterContentAndReplayed)
{
    RefPtr<ClippingNode> inner(ClippingNode::create(Sprite::create("disc.png")));
    inner->addChild(Sprite::create("dot.png"));
    clip->addChild(inner.get());
    RecordingRenderer outer;
    const ClipCommand& drawn = visitOnce(outer);
    // The first command is the fixture's dot and the second is the inner node's clip, in the order
    // the children were added.
    ASSERT_EQ(drawn.content.commands().size(), 2u);
    EXPECT_EQ(drawn.content.commands()[1].kind, DrawCommand::Kind::Clip);

    NullRenderer replayed;
    drawn.content.replay(replayed);
    EXPECT_EQ(replayed.clips(), 1u);
    EXPECT_EQ(replayed.drawCalls(), 2u);
}

TEST_F(ClippingNodeTest, StencilRunsWithTheNodeAndMissingStencilHidesChildren)
{
    RefPtr<Scene> scene(Scene::create());
    scene->addChild(clip.get());
    driver.runScene(scene.get());
    EXPECT_TRUE(stencil->isRunning());
    // The fixture still holds a reference, so the node and its stencil outlive the removal and can
    // be asked for their state.
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());

    // No stencil: nothing passes unless inverted.
    RefPtr<ClippingNode> bare(ClippingNode::create());
    bare->addChild(Sprite::create("dot.png"));
    // The temporary renderer lives until the end of this statement, which covers the whole visit.
    bare->visit(*std::make_unique<NullRenderer>(), AffineTransform::identity());
    EXPECT_TRUE(bare->getLastClip().stencil.empty());
    EXPECT_EQ(bare->getLastClip().bounds(), Rect());
}

TEST(ClipMaskTest, StencilAlphaAgainstThresholdAndInversion)
{
    struct Case {
        uint8_t alpha;
        float threshold;
        bool inverted;
        bool passes;
    };
    // The comparison is strict and uses alpha / 255: 127 gives 0.498 and fails at 0.5, 128 gives
    // 0.502 and passes, and 255 fails at 1.0. A threshold of -1 acts as 0, because alpha 0 would
    // otherwise pass.
    const Case cases[] = {
        {0, 0.0f, false, false},   {1, 0.0f, false, true},   {255, 0.0f, false, true},
        {127, 0.5f, false, false}, {128, 0.5f, false, true}, {255, 1.0f, false, false},
        {0, 0.0f, true, true},     {1, 0.0f, true, false},   {127, 0.5f, true, true},
        {200, -1.0f, false, true}, {0, -1.0f, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stencilPasses(c.alpha, c.threshold, c.inverted), c.passes)
            << int(c.alpha) << " " << c.threshold << " " << c.inverted;
    }

    uint8_t content[3 * 4] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 128};
    // Only the fourth byte of a mask pixel decides. Alpha 200 (0.78) keeps its content pixel
    // untouched, while 0 and 100 (0.39) clear all four content bytes; the 9s have no effect.
    const uint8_t mask[3 * 4] = {0, 0, 0, 0, 0, 0, 0, 200, 9, 9, 9, 100};
    maskByStencil(content, mask, 3, 0.5f, false);
    const uint8_t expected[3 * 4] = {0, 0, 0, 0, 40, 50, 60, 255, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(content), std::end(content), std::begin(expected)));
}

} // namespace

// The engine names still resolve outside the unnamed namespace, because its using directive also
// reaches the enclosing scope.
TEST(ClipShapeTest, OnlyOneAxisAlignedPassingRectangleIsARectangularMask)
{
    const Rect unit(0, 0, 10, 20);
    const Color4B white = Color4B::white();
    struct Case {
        const char* what;
        std::function<void(ClipCommand&)> build;
        bool rectangular;
    };
    // The scale applies first and the translation second, so the 10 x 20 rectangle becomes 20 x 60
    // at (5, 7). The other order would put its origin at (10, 21).
    const AffineTransform moved = AffineTransform::translation(5, 7).concat(AffineTransform::scale(2, 3));
    const Case cases[] = {
        {"a filled rect, moved and scaled",
         [&](ClipCommand& c) { c.stencil.addSolidRect(moved, unit, white); }, true},
        {"turned",
         [&](ClipCommand& c) { c.stencil.addSolidRect(AffineTransform::rotationDegrees(30), unit, white); },
         false},
        {"inverted",
         [&](ClipCommand& c) {
             c.stencil.addSolidRect(moved, unit, white);
             c.inverted = true;
         },
         false},
        {"below the threshold",
         [&](ClipCommand& c) {
             // Alpha 100 is about 0.39 and does not exceed 0.5, so the rectangle lets nothing
             // through and cannot stand in for the mask.
             c.stencil.addSolidRect(moved, unit, Color4B(255, 255, 255, 100));
             c.alphaThreshold = 0.5f;
         },
         false},
        {"two rects",
         [&](ClipCommand& c) {
             c.stencil.addSolidRect(moved, unit, white);
             c.stencil.addSolidRect(AffineTransform::identity(), unit, white);
         },
         false},
        {"a picture",
         [&](ClipCommand& c) {
             const Vertex quad[4] = {};
             const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
             c.stencil.addTriangles(nullptr, quad, 4, indices, 6, BlendMode::Alpha);
         },
         false},
        {"empty", [](ClipCommand&) {}, false},
    };
    for (const Case& c : cases) {
        ClipCommand clip;
        c.build(clip);
        Rect rect;
        EXPECT_EQ(clip.isRectangular(rect), c.rectangular) << c.what;
        // The output rectangle is checked just for the accepted shape; callers should not read it
        // after a false result.
        if (c.rectangular) {
            EXPECT_EQ(rect.origin, Vec2(5, 7));
            EXPECT_EQ(rect.size, Size(20, 60));
        }
    }
}
