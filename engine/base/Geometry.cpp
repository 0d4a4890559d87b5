/*
 * Implements rectangle union and the affine transform arithmetic declared in the header. Each
 * operation returns a new value and leaves its operands unchanged.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

// An empty rect still counts as a point: a default Rect joined with {10, 10, 5, 5} gives {0, 0,
// 15, 15}.
Rect Rect::unionWithRect(const Rect& r) const
{
    const float minX = std::min(getMinX(), r.getMinX());
    const float minY = std::min(getMinY(), r.getMinY());
    const float maxX = std::max(getMaxX(), r.getMaxX());
    const float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::translation(float x, float y)
{
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform AffineTransform::scale(float sx, float sy)
{
    AffineTransform t;
    t.a = sx;
    t.d = sy;
    return t;
}

AffineTransform AffineTransform::rotationDegrees(float degrees)
{
    // The minus sign makes positive degrees clockwise with y pointing up: 90 takes (1, 0) to about
    // (0, -1).
    const float radians = -degrees * 3.14159265358979323846f / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    AffineTransform t;
    t.a = cosine;
    t.b = sine;
    t.c = -sine;
    t.d = cosine;
    return t;
}

AffineTransform AffineTransform::concat(const AffineTransform& f) const
{
    AffineTransform r;
    r.a = a * f.a + c * f.b;
    r.b = b * f.a + d * f.b;
    r.c = a * f.c + c * f.d;
    r.d = b * f.c + d * f.d;
    // The first translation passes through this matrix before its own is added: scale(2,
    // 2).concat(translation(3, 0)) has tx 6.
    r.tx = a * f.tx + c * f.ty + tx;
    r.ty = b * f.tx + d * f.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverse() const
{
    const float det = a * d - b * c;
    // A transform that flattens the plane, such as scale(0, 1), has no inverse; identity avoids
    // the division by zero. Only an exact 0 is caught.
    if (det == 0.0f) {
        return identity();
    }
    const float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Vec2 AffineTransform::apply(Vec2 p) const
{
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Rect AffineTransform::apply(const Rect& rect) const
{
    // Rotation can make any corner the extreme one, so all four are mapped. Turning {0, 0, 2, 1}
    // by 90 degrees gives about {0, -2, 1, 2}.
    const Vec2 corners[4] = {
        apply(Vec2(rect.getMinX(), rect.getMinY())), apply(Vec2(rect.getMaxX(), rect.getMinY())),
        apply(Vec2(rect.getMinX(), rect.getMaxY())), apply(Vec2(rect.getMaxX(), rect.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
