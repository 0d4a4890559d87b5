// Draws one small screen of every kind of node through the SDL renderer and
// checks the pixels where each must (and must not) show.
#include "SdlTestSupport.h"

#include "engine/core/Layer.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"

namespace {

using sdltest::near;
using sdltest::Rgba;
using sdltest::solidTexture;

// Builds scenes out of flat colours, draws them through the SDL renderer and reads single pixels
// back at design-space points. Flat colours and probes kept away from edges let a small tolerance
// absorb rounding and scaling. Each test opens its own window first, hands a scene to the
// director, then calls drawAndCapture() before it probes, since the probes read the last captured
// frame. Three tests share buildScene(); the others build scenes aimed at blending, nested clips
// or opacity. Where clipping is tested, the renderer's clip counters also show whether an
// offscreen image was built again or reused.
constexpr Rgba kBackground{40, 40, 40, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kYellow{255, 255, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kMagenta{255, 0, 255, 255};
constexpr Rgba kCyan{0, 255, 255, 255};

// 30 x 30: a 10-pixel blue frame around a yellow middle.
engine::Texture2D* ninePatchTexture()
{
    std::vector<uint8_t> pixels(30 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            // The ranges are half open, so columns and rows 10 to 19 are yellow and each side
            // keeps a frame of exactly 10 pixels, matching the cap insets that buildScene() sets.
            const bool middle = x >= 10 && x < 20 && y >= 10 && y < 20;
            const Rgba c = middle ? kYellow : kBlue;
            // Rows follow each other with four bytes per pixel: x = 12, y = 1 starts at byte (30 +
            // 12) * 4 = 168.
            uint8_t* p = &pixels[static_cast<size_t>(y * 30 + x) * 4];
            p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g),
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = 255;
        }
    }
    return engine::Texture2D::createFromPixels(30, 30, std::move(pixels));
}

class SdlScreenshotTest : public sdltest::SdlWindowTest {
protected:
    // Opens no window, because the tests need different sizes; each calls openWindow() itself.
    void SetUp() override
    {
        engine::FileUtils::getInstance().setSearchPaths({std::string(ARPENWELL_SOURCE_DIR) + "/res/fonts"});
    }
    // The search paths belong to a shared FileUtils instance, so they are emptied again for later
    // tests. The base version must still run, as it releases the view and the director.
    void TearDown() override
    {
        engine::FileUtils::getInstance().setSearchPaths({});
        SdlWindowTest::TearDown();
    }

    // Grey background, then one node of each kind at its own place.
    engine::Scene* buildScene()
    {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(40, 40, 40, 255), 720, 1280));

        // 64 pixels at scale 2 make 128 design units centred on (100, 1100), so the sprite covers
        // 36 to 164 across. The probe at x = 160 hits only if the scale is applied, and x = 180
        // lies outside.
        engine::Sprite* sprite = engine::Sprite::createWithTexture(solidTexture(64, 64, kRed));
        sprite->setPosition(engine::Vec2(100, 1100));
        sprite->setScale(2.0f);
        scene->addChild(sprite);

        // Centred on (360, 1000), the panel covers x 210 to 510 and y 900 to 1100. The caps keep
        // their 10 units, so x = 214 and y = 1096 fall on blue, while x = 230 is already in the
        // stretched yellow middle. Scaling the whole picture evenly would make the left frame 100
        // wide and turn that probe blue.
        engine::Scale9Sprite* panel = engine::Scale9Sprite::create();
        panel->setTexture(ninePatchTexture());
        panel->setCapInsets(engine::Rect(10, 10, 10, 10));
        panel->setContentSize(engine::Size(300, 200));
        panel->setPosition(engine::Vec2(360, 1000));
        scene->addChild(panel);

        label = engine::Label::createWithTTF("HELLO", "NotoSans-Regular.ttf", 90);
        label->setPosition(engine::Vec2(360, 700));
        scene->addChild(label);

        engine::Sprite* stencil =
            engine::Sprite::createWithTexture(solidTexture(100, 100, {255, 255, 255, 255}));
        // The stencil is centred on the clipper's origin and lets through x 150 to 250 and y 350
        // to 450. The content covers x 0 to 400 and y 200 to 600, so the probes at (280, 400) and
        // (200, 330) would be green without clipping.
        clipper = engine::ClippingNode::create(stencil);
        clipper->setPosition(engine::Vec2(200, 400));
        clipContent = engine::LayerColor::create(engine::Color4B(0, 255, 0, 255), 400, 400);
        clipContent->setPosition(engine::Vec2(-200, -200));
        clipper->addChild(clipContent);
        scene->addChild(clipper);

        auto* radial = engine::ProgressTimer::create(
            engine::Sprite::createWithTexture(solidTexture(100, 100, kMagenta)));
        radial->setType(engine::ProgressTimer::Type::Radial);
        // A quarter turn starts at the top and runs clockwise, so just the top right quarter of
        // the picture may show.
        radial->setPercentage(25.0f);
        radial->setPosition(engine::Vec2(520, 400));
        scene->addChild(radial);

        auto* bar =
            engine::ProgressTimer::create(engine::Sprite::createWithTexture(solidTexture(100, 40, kCyan)));
        bar->setType(engine::ProgressTimer::Type::Bar);
        // The midpoint on the left edge and a change rate in x alone make the bar grow from left
        // to right at full height. At 50 percent it covers x 470 to 520 of a picture reaching to
        // 570.
        bar->setMidpoint(engine::Vec2(0.0f, 0.5f));
        bar->setBarChangeRate(engine::Vec2(1.0f, 0.0f));
        bar->setPercentage(50.0f);
        bar->setPosition(engine::Vec2(520, 200));
        scene->addChild(bar);
        return scene;
    }

    // These three point into the scene made by buildScene() and do not own their nodes. They stay
    // null in tests that build their own scene.
    engine::Label* label = nullptr;
    engine::ClippingNode* clipper = nullptr;
    engine::LayerColor* clipContent = nullptr;
};

TEST_F(SdlScreenshotTest, EveryNodeKindShowsWhereItIsAndNowhereElse)
{
    openWindow(360, 640); // half the design size: drawing is scaled
    engine::Director::getInstance().runWithScene(buildScene());
    drawAndCapture();

    struct Probe {
        const char* what;
        float x, y;
        Rgba expected;
    };
    const Probe probes[] = {
        {"sprite middle", 100, 1100, kRed},
        {"sprite edge, scaled twice", 160, 1160, kRed},
        {"beside the sprite", 180, 1100, kBackground},
        {"nine-patch middle, stretched", 360, 1000, kYellow},
        {"nine-patch middle near its cap", 230, 1000, kYellow},
        {"nine-patch left cap", 214, 1000, kBlue},
        {"nine-patch top cap", 360, 1096, kBlue},
        {"nine-patch corner", 214, 1096, kBlue},
        {"inside the clip stencil", 200, 400, kGreen},
        {"clip content outside the stencil", 280, 400, kBackground},
        {"clip content below the stencil", 200, 330, kBackground},
        {"radial 25%: top right", 545, 425, kMagenta},
        {"radial 25%: top left", 495, 425, kBackground},
        {"radial 25%: bottom right", 545, 375, kBackground},
        {"bar 50% from the left: left half", 495, 200, kCyan},
        {"bar 50% from the left: right half", 545, 200, kBackground},
    };
    for (const Probe& p : probes) {
        const Rgba actual = pixelAt(p.x, p.y);
        EXPECT_TRUE(near(actual, p.expected)) << p.what << ": " << actual << " expected " << p.expected;
    }

    // The label: white glyph pixels inside its box, none just outside it.
    const engine::Rect box = label->getBoundingBox();
    // Guards the pixel counts below: a label that got no glyphs would have a box too small to say
    // anything.
    ASSERT_GT(box.size.width, 100.0f);
    auto whitePixels = [&](float x0, float y0, float x1, float y1) {
        int count = 0;
        // Steps of 2 design units are one window pixel here, as the window is half the design
        // size, so each pixel is read about once.
        for (float y = y0; y < y1; y += 2.0f) {
            for (float x = x0; x < x1; x += 2.0f) {
                const Rgba c = pixelAt(x, y);
                // The limit of 200 leaves out the grey background of 40 and the darker pixels of
                // smoothed glyph edges.
                count += c.r > 200 && c.g > 200 && c.b > 200;
            }
        }
        return count;
    };
    EXPECT_GT(whitePixels(box.getMinX(), box.getMinY(), box.getMaxX(), box.getMaxY()), 100);
    // The strip starts 10 units above the box, so smoothing at its edge cannot count as stray
    // text.
    EXPECT_EQ(whitePixels(box.getMinX(), box.getMaxY() + 10, box.getMaxX(), box.getMaxY() + 60), 0);
}

TEST_F(SdlScreenshotTest, DesignAreaIsShownWholeWithBordersWhereTheWindowIsTaller)
{
    openWindow(400, 1000); // taller than 9:16: borders above and below
    engine::Director::getInstance().runWithScene(buildScene());
    drawAndCapture();

    const engine::Vec2 top = view->designToFrame(engine::Vec2(0, 1280));
    const engine::Vec2 bottom = view->designToFrame(engine::Vec2(720, 0));
    EXPECT_NEAR(top.x, 0.0f, 0.5f);
    EXPECT_NEAR(bottom.x, 400.0f, 0.5f);
    // The width decides the scale: 400 / 720 makes the 1280 design units about 711 pixels tall,
    // which leaves about 144 for each border.
    EXPECT_NEAR(top.y, (1000.0f - 1280.0f * 400.0f / 720.0f) / 2.0f, 0.5f);
    EXPECT_TRUE(near(framePixel(200, 5), {0, 0, 0, 255})) << framePixel(200, 5);
    EXPECT_TRUE(near(framePixel(200, 994), {0, 0, 0, 255})) << framePixel(200, 994);
    // Three rows below the border, the grey layer must already show, so the border is no taller
    // than computed.
    EXPECT_TRUE(near(framePixel(200, static_cast<int>(top.y) + 3), kBackground));
    // The sprite near the top-left corner stays inside the design area.
    EXPECT_TRUE(near(pixelAt(100, 1100), kRed)) << pixelAt(100, 1100);
}

TEST_F(SdlScreenshotTest, ClippedImageIsReusedUntilSomethingInsideChanges)
{
    openWindow(360, 640);
    engine::Director::getInstance().runWithScene(buildScene());
    step(3);
    // Three frames of an unchanged scene build the clipped image once; the later two reuse it.
    EXPECT_EQ(sdlRenderer->clipBuilds(), 1u);
    EXPECT_EQ(sdlRenderer->cachedClipCount(), 1u);

    // The change is made to a child, not to the clipper itself, and must still make the kept image
    // stale.
    clipContent->setColor(engine::Color3B(255, 0, 0));
    drawAndCapture();
    EXPECT_EQ(sdlRenderer->clipBuilds(), 2u);
    EXPECT_TRUE(near(pixelAt(200, 400), kRed)) << pixelAt(200, 400);

    // Moving counts as a change for this sprite stencil, unlike the plain rectangular clips tested
    // further down. The stencil now covers x 250 to 350, so (200, 400) falls back to the
    // background although the content still reaches there.
    clipper->setPosition(engine::Vec2(300, 400));
    drawAndCapture();
    EXPECT_EQ(sdlRenderer->clipBuilds(), 3u);
    EXPECT_TRUE(near(pixelAt(300, 400), kRed));
    EXPECT_TRUE(near(pixelAt(200, 400), kBackground)) << pixelAt(200, 400);

    clipper->removeFromParent();
    step();
    EXPECT_EQ(sdlRenderer->cachedClipCount(), 0u) << "a clip that no longer draws keeps no image";
}

TEST_F(SdlScreenshotTest, OpacityBlendFlipsTurnsAndAlphaThresholdReachThePixels)
{
    openWindow(360, 640);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), 720, 1280));
    // Half-transparent white over black gives mid grey.
    engine::Sprite* faded = engine::Sprite::createWithTexture(solidTexture(100, 100, {255, 255, 255, 255}));
    faded->setPosition(engine::Vec2(100, 100));
    // White at opacity 128 over black gives 255 * 128 / 255 = 128 in each channel.
    faded->setOpacity(128);
    scene->addChild(faded);
    // A stencil half at alpha 100 and half at alpha 250 with threshold 0.5:
    // only the opaque half lets the content through.
    std::vector<uint8_t> pixels(100 * 100 * 4, 255);
    // The threshold 0.5 is about 127.5 of 255, so alpha 100 fails and 250 passes. The clip covers
    // x 350 to 450, which puts the border between the halves at x = 400, with a probe on either
    // side.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 50; ++x) {
            pixels[static_cast<size_t>(y * 100 + x) * 4 + 3] = 100;
        }
        for (int x = 50; x < 100; ++x) {
            pixels[static_cast<size_t>(y * 100 + x) * 4 + 3] = 250;
        }
    }
    auto* clip = engine::ClippingNode::create(
        engine::Sprite::createWithTexture(engine::Texture2D::createFromPixels(100, 100, std::move(pixels))));
    clip->setAlphaThreshold(0.5f);
    clip->setPosition(engine::Vec2(400, 400));
    engine::Sprite* content = engine::Sprite::createWithTexture(solidTexture(100, 100, {0, 0, 255, 255}));
    clip->addChild(content);
    scene->addChild(clip);
    // Left half red, right half blue; flipped, then turned a quarter.
    std::vector<uint8_t> halves(100 * 50 * 4, 255);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = &halves[static_cast<size_t>(y * 100 + x) * 4];
            p[0] = x < 50 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 50 ? 0 : 255;
        }
    }
    engine::Texture2D* halvesTexture = engine::Texture2D::createFromPixels(100, 50, std::move(halves));
    engine::Sprite* flipped = engine::Sprite::createWithTexture(halvesTexture);
    flipped->setFlippedX(true);
    flipped->setPosition(engine::Vec2(100, 600));
    scene->addChild(flipped);
    engine::Sprite* turned = engine::Sprite::createWithTexture(halvesTexture);
    // The 100 x 50 picture becomes 50 wide and 100 tall around (400, 800). Point (440, 800) would
    // be inside the unturned picture but lies outside the turned one.
    turned->setRotation(90.0f); // clockwise: the left (red) half ends on top
    turned->setPosition(engine::Vec2(400, 800));
    scene->addChild(turned);
    // Additive: dark grey added onto a grey layer brightens it.
    scene->addChild(engine::LayerColor::create(engine::Color4B(40, 40, 40, 255), 100, 100));
    engine::Sprite* glow = engine::Sprite::createWithTexture(solidTexture(60, 60, {100, 100, 100, 255}));
    // Adding gives 40 + 100 = 140; ordinary drawing of this opaque sprite would leave 100. It
    // covers 20 to 80, so the probe at 90 sees the bare layer.
    glow->setBlendMode(engine::BlendMode::Additive);
    glow->setPosition(engine::Vec2(50, 50));
    scene->addChild(glow);
    engine::Director::getInstance().runWithScene(scene);
    drawAndCapture();

    EXPECT_TRUE(near(pixelAt(50, 50), {140, 140, 140, 255})) << "additive " << pixelAt(50, 50);
    EXPECT_TRUE(near(pixelAt(90, 90), {40, 40, 40, 255})) << pixelAt(90, 90);
    EXPECT_TRUE(near(pixelAt(75, 600), {0, 0, 255, 255})) << "flipped: blue on the left " << pixelAt(75, 600);
    EXPECT_TRUE(near(pixelAt(125, 600), {255, 0, 0, 255})) << pixelAt(125, 600);
    EXPECT_TRUE(near(pixelAt(400, 825), {255, 0, 0, 255})) << "turned: red on top " << pixelAt(400, 825);
    EXPECT_TRUE(near(pixelAt(400, 775), {0, 0, 255, 255})) << pixelAt(400, 775);
    EXPECT_TRUE(near(pixelAt(440, 800), {0, 0, 0, 255})) << "turned: narrow now " << pixelAt(440, 800);

    const Rgba grey = pixelAt(100, 100);
    // One channel with a tighter tolerance of 6 is enough, because white over black gives equal
    // channels.
    EXPECT_NEAR(grey.r, 128, 6) << grey;
    EXPECT_TRUE(near(pixelAt(375, 400), {0, 0, 0, 255})) << pixelAt(375, 400);
    EXPECT_TRUE(near(pixelAt(425, 400), {0, 0, 255, 255})) << pixelAt(425, 400);
}

TEST_F(SdlScreenshotTest, ChangingRectangularClipsDrawStraightWithinEachOtherAndStillOnesAreKept)
{
    openWindow(360, 640);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(40, 40, 40, 255), 720, 1280));
    // The stencil is a layer, which starts at its lower left corner and is not centred, so x and y
    // name that corner of the clip. Inside another clip they are relative to the parent.
    auto rectClip = [](float x, float y, float w, float h) {
        engine::ClippingNode* clip = engine::ClippingNode::create(
            engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), w, h));
        clip->setPosition(engine::Vec2(x, y));
        return clip;
    };
    // Outer 200 x 200 at (100, 100) filled green beyond its edges; inside
    // it a red clip reaching past the outer one's right edge.
    engine::ClippingNode* outer = rectClip(100, 100, 200, 200);
    engine::LayerColor* green = engine::LayerColor::create(engine::Color4B(0, 255, 0, 255), 400, 400);
    green->setPosition(engine::Vec2(-100, -100));
    outer->addChild(green);
    // Inside the outer clip at (100, 100), this one covers x 250 to 350 and y 150 to 250. The
    // outer clip ends at x = 300, so red may show from 250 to 300 only.
    engine::ClippingNode* inner = rectClip(150, 50, 100, 100);
    inner->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 300, 300));
    outer->addChild(inner);
    scene->addChild(outer);
    // A turned clip is not a plain rectangle: it keeps the offscreen mask.
    engine::ClippingNode* turned = rectClip(450, 450, 100, 100);
    // Turned clockwise about (450, 450), the square's middle moves to about (521, 450). Its
    // bounding box reaches about x 591 and y 521, so (455, 515) is in the box but outside the
    // square, and clipping to the box would leave it blue.
    turned->setRotation(45.0f);
    engine::LayerColor* blue = engine::LayerColor::create(engine::Color4B(0, 0, 255, 255), 300, 300);
    blue->setPosition(engine::Vec2(-100, -100));
    turned->addChild(blue);
    scene->addChild(turned);
    // Drawn after the clips: the clip rectangle is given back.
    engine::Sprite* after = engine::Sprite::createWithTexture(solidTexture(40, 40, kYellow));
    // Lies outside both rectangular clips, so it would vanish if a clip rectangle stayed in force
    // after them.
    after->setPosition(engine::Vec2(600, 200));
    scene->addChild(after);
    engine::Director::getInstance().runWithScene(scene);
    drawAndCapture();

    struct Probe {
        const char* what;
        float x, y;
        Rgba expected;
    };
    // Reads the last captured frame, so each call follows a drawAndCapture(). dx is how far the
    // outer clip has moved; when names the stage in failure messages.
    auto check = [&](float dx, const char* when) {
        const Probe probes[] = {
            {"inside the outer clip", 150, 150, kGreen},
            {"green beyond the outer clip", 320, 150, kBackground},
            {"green below the outer clip", 150, 80, kBackground},
            {"inside both", 270, 180, kRed},
            {"red beyond the outer clip", 320, 180, kBackground},
            {"red beyond the inner clip, inside the outer", 270, 270, kGreen},
            {"drawn after the clips", 600, 200, kYellow},
            {"the turned clip's middle", 520, 450, kBlue},
            {"the turned clip's box corner, outside its turned mask", 455, 515, kBackground},
        };
        for (const Probe& p : probes) {
            // The split at x = 400 works because all probes of the outer clip have x up to 320,
            // and those of the turned clip and the last sprite start at 455.
            const bool moves = p.x < 400; // the outer clip and what it holds
            const Rgba actual = pixelAt(p.x + (moves ? dx : 0.0f), p.y);
            EXPECT_TRUE(near(actual, p.expected))
                << when << ", " << p.what << ": " << actual << " expected " << p.expected;
        }
    };
    check(0, "first frame");
    EXPECT_EQ(sdlRenderer->clipBuilds(), 1u)
        << "new pictures draw straight; the turned clip is masked offscreen";

    // Each drawAndCapture() advances one frame, and the build counts below depend on that: an
    // extra frame here would shift when the outer clip is kept.
    drawAndCapture();
    check(0, "held still");
    EXPECT_EQ(sdlRenderer->clipBuilds(), 2u) << "held still for a frame: the outer clip is kept as one image";
    drawAndCapture();
    EXPECT_EQ(sdlRenderer->clipBuilds(), 2u) << "and reused";

    // Both moves come after the clip was kept as an image, so they also show that it goes back to
    // drawing straight, with no third build.
    for (float dx : {10.0f, 20.0f}) {
        outer->setPositionX(100 + dx);
        drawAndCapture();
        check(dx, "moving");
        EXPECT_EQ(sdlRenderer->clipBuilds(), 2u) << "a moving rectangular clip takes no offscreen pass";
    }
}

TEST_F(SdlScreenshotTest, OnlyWhollyOpaquePicturesDrawnOpaqueSkipBlending)
{
    openWindow(360, 640);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 255, 255), 720, 1280));
    // Opaque on the left, see-through on the right: it must still blend.
    std::vector<uint8_t> pixels(100 * 100 * 4, 255);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y * 100 + x) * 4];
            // Red stays set even where alpha is 0. If this picture were drawn without blending,
            // its right half would be solid red instead of the blue behind it.
            p[1] = p[2] = 0;
            p[3] = x < 50 ? 255 : 0;
        }
    }
    engine::Sprite* half =
        engine::Sprite::createWithTexture(engine::Texture2D::createFromPixels(100, 100, std::move(pixels)));
    half->setPosition(engine::Vec2(200, 200));
    scene->addChild(half);
    engine::Sprite* opaque = engine::Sprite::createWithTexture(solidTexture(100, 100, kRed));
    opaque->setPosition(engine::Vec2(200, 500));
    scene->addChild(opaque);
    engine::Sprite* faded = engine::Sprite::createWithTexture(solidTexture(100, 100, kRed));
    faded->setPosition(engine::Vec2(500, 500));
    // The texture is opaque but the node is not, so blending is still needed: red 255 * 128 / 255
    // = 128 over blue 255 * 127 / 255 = 127.
    faded->setOpacity(128);
    scene->addChild(faded);
    engine::Director::getInstance().runWithScene(scene);
    drawAndCapture();

    EXPECT_TRUE(near(pixelAt(175, 200), kRed)) << pixelAt(175, 200);
    EXPECT_TRUE(near(pixelAt(225, 200), kBlue)) << "see-through half " << pixelAt(225, 200);
    EXPECT_TRUE(near(pixelAt(200, 500), kRed)) << pixelAt(200, 500);
    EXPECT_TRUE(near(pixelAt(500, 500), {128, 0, 127, 255})) << "faded " << pixelAt(500, 500);
}

} // namespace
