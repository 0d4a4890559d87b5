/*
 * Checks affine transforms against worked points and boxes, and the random generator for its range
 * and repeatability. The random test reseeds the one shared Random instance, so later draws in the
 * same process follow on from its last seed.
 */
#include "engine/base/Geometry.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::AffineTransform;
using engine::Vec2;

TEST(GeometryTest, TransformInverseRoundTripsThroughRotationScaleAndTranslation)
{
    const AffineTransform t = AffineTransform::translation(100, -40)
                                  .concat(AffineTransform::rotationDegrees(30))
                                  .concat(AffineTransform::scale(2, -0.5f));
    const Vec2 p(12.5f, 77.0f);
    const Vec2 back = t.inverse().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
}

TEST(GeometryTest, PositiveRotationTurnsClockwise)
{
    // A quarter turn clockwise takes (0, 1) to (1, 0) with y pointing up; the usual
    // counter-clockwise convention would give (-1, 0).
    const Vec2 up = AffineTransform::rotationDegrees(90).apply(Vec2(0, 1));
    EXPECT_NEAR(up.x, 1.0f, 1e-5);
    EXPECT_NEAR(up.y, 0.0f, 1e-5);
}

TEST(GeometryTest, BoundingBoxOfRotatedRect)
{
    const engine::Rect box = AffineTransform::rotationDegrees(90).apply(engine::Rect(0, 0, 10, 20));
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);
}

TEST(RandomTest, IntegerRangeIncludesBothEndsAndSeedRepeats)
{
    engine::Random& random = engine::Random::instance();
    random.seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = random.randomInt(-5, 5);
        ASSERT_GE(v, -5);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    // From -5 to 5 with both ends there are 11 values, and 2000 draws make it very unlikely to
    // miss one.
    EXPECT_EQ(seen.size(), 11u);

    random.seed(99);
    const int first = random.randomInt(0, 1000000);
    random.seed(99);
    EXPECT_EQ(random.randomInt(0, 1000000), first);
}

} // namespace
