/*
 * Checks a timer that shows part of a sprite according to a percentage. The fixture loads a sprite
 * sheet and builds a new timer on its 40 x 30 panel frame before each test. The percentage is
 * first tested alone, then driven by actions over stepped time. It is then followed into the
 * visible polygon, in coordinates from 0 to 1 with y pointing up, and last into recorded triangles
 * in pixels. The tables reuse one timer, so a setting left by one row stays until the next row
 * overwrites it.
 */
#include "engine/render/ProgressTimer.h"

#include "RenderTestSupport.h"
#include "engine/actions/Actions.h"
#include "engine/core/Scene.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/testing/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace engine;

class ProgressTimerTest : public rendertest::RenderTest {
protected:
    void SetUp() override
    {
        // The base call sets the search path, without which the bare name sheet.plist would not
        // resolve. The sheet in turn has to be loaded before a sprite can be made from one of its
        // frame names.
        RenderTest::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
        timer = ProgressTimer::create(Sprite::createWithSpriteFrameName("panel.png"));
    }
    // Declared before the timer, so it is destroyed after it.
    HeadlessDriver driver;
    RefPtr<ProgressTimer> timer;
};

void expectPolygon(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected, const char* what)
{
    // A fatal failure only leaves this helper. It keeps the loop from reading past a shorter
    // expected list, while the calling test goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << what << " point " << i;
    }
}

TEST_F(ProgressTimerTest, PercentageIsClampedToZeroToHundred)
{
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through.
    // The table pins it to 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> cases[] = {{-10, 0},   {0, 0},     {55.5f, 55.5f},
                                             {100, 100}, {150, 100}, {nan, 0}};
    for (const auto& [given, kept] : cases) {
        timer->setPercentage(given);
        EXPECT_FLOAT_EQ(timer->getPercentage(), kept) << given;
    }
    EXPECT_EQ(timer->getContentSize(), Size(40, 30));
}

TEST_F(ProgressTimerTest, ProgressActionsDriveIt)
{
    RefPtr<Scene> scene(Scene::create());
    scene->addChild(timer.get());
    driver.runScene(scene.get());
    bool done = false;
    // The percentage covers 0 to 100 in 8 seconds, so 4 seconds give about 50. The margin of 1
    // equals 0.08 seconds of progress and absorbs the frame stepping. The callback comes second in
    // the sequence, so it must not have run at the halfway check.
    timer->runAction(
        Sequence::create(ProgressFromTo::create(8.0f, 0.0f, 100.0f), CallFunc::create([&] { done = true; })));
    driver.stepSeconds(4.0f);
    EXPECT_NEAR(timer->getPercentage(), 50.0f, 1.0f);
    EXPECT_FALSE(done);
    // Brings the total to 8.1 seconds, slightly past the end, so the final value is exact and the
    // callback has had its turn.
    driver.stepSeconds(4.1f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.0f);
    EXPECT_TRUE(done);

    timer->runAction(ProgressTo::create(1.0f, 30.0f));
    driver.stepSeconds(1.1f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 30.0f);
    // Beyond the range, the action's end value is clamped like any other.
    timer->runAction(ProgressFromTo::create(0.5f, 30.0f, 140.0f));
    driver.stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.0f);
}

TEST_F(ProgressTimerTest, RadialSectorGrowsClockwiseFromTwelve)
{
    const Vec2 mid(0.5f, 0.5f);
    struct Case {
        const char* what;
        float percentage;
        bool reverse;
        std::vector<Vec2> polygon;
    };
    // Angles are measured in the unit square, not in pixels: 12.5 % is 45 degrees and meets the
    // corner (1, 1) exactly, although the panel is wider than it is high. Each polygon starts with
    // the midpoint and the top edge point, then lists the corners passed and the point where the
    // sweep ends. At 100 % the sweep ends where it began, so (0.5, 1) appears twice.
    const Case cases[] = {
        {"empty", 0, false, {}},
        {"eighth", 12.5f, false, {mid, Vec2(0.5f, 1), Vec2(1, 1)}},
        {"quarter", 25, false, {mid, Vec2(0.5f, 1), Vec2(1, 1), Vec2(1, 0.5f)}},
        {"half", 50, false, {mid, Vec2(0.5f, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0.5f, 0)}},
        {"full",
         100,
         false,
         {mid, Vec2(0.5f, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1), Vec2(0.5f, 1)}},
        {"reversed quarter", 25, true, {mid, Vec2(0.5f, 1), Vec2(0, 1), Vec2(0, 0.5f)}},
    };
    for (const Case& c : cases) {
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percentage);
        expectPolygon(timer->getVisiblePolygon(), c.polygon, c.what);
    }

    // Off-centre midpoint: the first edge still points straight up from it.
    timer->setReverseDirection(false);
    timer->setMidpoint(Vec2(0.25f, 0.25f));
    timer->setPercentage(25);
    // A quarter is still 90 degrees, so the sweep ends level with the midpoint at (1, 0.25),
    // having passed the corner (1, 1).
    expectPolygon(timer->getVisiblePolygon(),
                  {Vec2(0.25f, 0.25f), Vec2(0.25f, 1), Vec2(1, 1), Vec2(1, 0.25f)}, "off centre");
}

TEST_F(ProgressTimerTest, BarGrowsFromItsMidpointAlongTheChangingAxis)
{
    timer->setType(ProgressTimer::Type::Bar);
    // Only x changes with the percentage, so each expected bar keeps the full height from 0 to 1.
    timer->setBarChangeRate(Vec2(1, 0));
    struct Case {
        const char* what;
        Vec2 midpoint;
        bool reverse;
        float percentage;
        Vec2 lo, hi;
    };
    // The midpoint is the spot that stays put as the bar grows: 50 % around 0.5 spans 0.25 to
    // 0.75. Reversing mirrors the bar, so 30 % from the left edge becomes 0.7 to 1.
    const Case cases[] = {
        {"from the left", Vec2(0, 0.5f), false, 30, Vec2(0, 0), Vec2(0.3f, 1)},
        {"from the centre", Vec2(0.5f, 0.5f), false, 50, Vec2(0.25f, 0), Vec2(0.75f, 1)},
        {"reversed from the right", Vec2(0, 0.5f), true, 30, Vec2(0.7f, 0), Vec2(1, 1)},
        {"full", Vec2(0, 0.5f), false, 100, Vec2(0, 0), Vec2(1, 1)},
    };
    for (const Case& c : cases) {
        timer->setMidpoint(c.midpoint);
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percentage);
        // Points are compared by index, so the starting corner and the direction matter: lower
        // left, lower right, upper right, upper left.
        expectPolygon(timer->getVisiblePolygon(), {c.lo, Vec2(c.hi.x, c.lo.y), c.hi, Vec2(c.lo.x, c.hi.y)},
                      c.what);
    }
    // Zero gives no points at all rather than a rectangle without width.
    timer->setPercentage(0);
    EXPECT_TRUE(timer->getVisiblePolygon().empty());
}

TEST_F(ProgressTimerTest, DrawsTheVisiblePartOfTheSpriteAsTriangles)
{
    timer->setType(ProgressTimer::Type::Bar);
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(25);
    // The opacity is set on the inner sprite, not on the timer, and has to reach the alpha of each
    // vertex.
    timer->getSprite()->setOpacity(128);
    RecordingRenderer recorder;
    // A quarter of 40 is 10 pixels wide at the full height of 30, moved 100 to the right by the
    // transform.
    timer->draw(recorder, AffineTransform::translation(100, 0));
    ASSERT_EQ(recorder.list().triangleCount(), 2u);
    EXPECT_EQ(recorder.list().bounds(), Rect(100, 0, 10, 30));
    // The texture is cut at a quarter of the 40 px frame in the 64 px sheet.
    float maxU = 0;
    for (const Vertex& v : recorder.list().vertices()) {
        maxU = std::max(maxU, v.tex.x);
        EXPECT_EQ(v.color.a, 128);
    }
    EXPECT_FLOAT_EQ(maxU, 10.0f / 64);

    // Radial at 50 %: three triangles of the fan.
    recorder.clear();
    // The recorder was cleared first, so the bar's two triangles are not counted here. The half
    // sector has five points, and a fan over five points makes three triangles, covering x from 20
    // to 40.
    timer->setType(ProgressTimer::Type::Radial);
    timer->setMidpoint(Vec2(0.5f, 0.5f));
    timer->setPercentage(50);
    timer->draw(recorder, AffineTransform::identity());
    EXPECT_EQ(recorder.list().triangleCount(), 3u);
    const Rect right = recorder.list().bounds();
    EXPECT_NEAR(right.getMinX(), 20.0f, 1e-4f);
    EXPECT_NEAR(right.getMaxX(), 40.0f, 1e-4f);
    EXPECT_NEAR(right.size.height, 30.0f, 1e-4f);

    recorder.clear();
    timer->setPercentage(0);
    timer->draw(recorder, AffineTransform::identity());
    EXPECT_TRUE(recorder.list().empty());
}

} // namespace
