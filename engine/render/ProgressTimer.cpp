/*
 * Cuts a sprite down to the share given by a percentage and draws that cut as triangles. The
 * setters store their value and mark the outline stale; getVisiblePolygon rebuilds it on demand,
 * in a unit square independent of the sprite's size. draw then maps the outline onto the sprite's
 * quad, for positions and texture coordinates alike. The radial shape relies on directionAt and
 * angleOf measuring angles the same way.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

// Clockwise from 12 o'clock, or anticlockwise when reversed.
Vec2 directionAt(float angle, bool reverse)
{
    // Sine gives x and cosine y, so angle 0 points up and a quarter turn points right, or left
    // when reversed.
    const float x = std::sin(angle);
    return Vec2(reverse ? -x : x, std::cos(angle));
}

// Inverse of directionAt. The result of atan2 is moved into a full turn: (-1, 0) gives -pi/2,
// which becomes 3pi/2.
float angleOf(Vec2 v, bool reverse)
{
    float angle = std::atan2(reverse ? -v.x : v.x, v.y);
    if (angle < 0) {
        angle += kTwoPi;
    }
    return angle;
}

// Where a ray from `from` (inside the unit square) leaves it.
Vec2 squareExit(Vec2 from, Vec2 dir)
{
    // The smallest t among the sides the ray heads for wins. From (0.5, 0.5) straight up, x is
    // skipped as nearly zero and y gives 0.5, so the exit is (0.5, 1).
    float t = std::numeric_limits<float>::infinity();
    if (dir.x > 1e-6f) {
        t = std::min(t, (1.0f - from.x) / dir.x);
    } else if (dir.x < -1e-6f) {
        t = std::min(t, -from.x / dir.x);
    }
    if (dir.y > 1e-6f) {
        t = std::min(t, (1.0f - from.y) / dir.y);
    } else if (dir.y < -1e-6f) {
        t = std::min(t, -from.y / dir.y);
    }
    if (!std::isfinite(t)) {
        t = 0;
    }
    return from + dir * std::max(0.0f, t);
}
} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    return createRef<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite)
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
    dirty_ = true;
}

void ProgressTimer::setType(Type type)
{
    type_ = type;
    dirty_ = true;
}

void ProgressTimer::setPercentage(float percentage)
{
    // NaN would pass through clamp and then compare unequal on every call, so it becomes 0.
    const float clamped = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
    if (clamped != percentage_) {
        percentage_ = clamped;
        dirty_ = true;
    }
}

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
    // squareExit needs a starting point inside the square.
    midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
    dirty_ = true;
}

void ProgressTimer::setBarChangeRate(const Vec2& rate)
{
    barChangeRate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
    dirty_ = true;
}

void ProgressTimer::setReverseDirection(bool reverse)
{
    reverse_ = reverse;
    dirty_ = true;
}

const std::vector<Vec2>& ProgressTimer::getVisiblePolygon() const
{
    if (dirty_) {
        rebuild();
    }
    return polygon_;
}

void ProgressTimer::rebuild() const
{
    dirty_ = false;
    polygon_.clear();
    const float alpha = percentage_ / 100.0f;
    if (alpha <= 0.0f) {
        return;
    }
    if (type_ == Type::Bar) {
        Vec2 mid = midpoint_;
        // Mirrors only the axes that change: (0, 0.5) with rate (1, 0) becomes (1, 0.5), so the
        // bar grows from the right edge.
        if (reverse_) {
            mid = Vec2(barChangeRate_.x > 0 ? 1.0f - mid.x : mid.x,
                       barChangeRate_.y > 0 ? 1.0f - mid.y : mid.y);
        }
        // Half extents: full along unchanged axes, alpha along changing ones.
        const Vec2 half((1.0f - barChangeRate_.x + alpha * barChangeRate_.x) * 0.5f,
                        (1.0f - barChangeRate_.y + alpha * barChangeRate_.y) * 0.5f);
        // Midpoint (0, 0.5) with rate (1, 0) at 25 % gives x from -0.125 to 0.125, which the shift
        // below turns into 0 to 0.25. No extent exceeds 1, so there is room for the shifted bar.
        Vec2 lo = mid - half;
        Vec2 hi = mid + half;
        // Pushed back inside the square, so a bar from an edge grows from it.
        if (lo.x < 0) {
            hi.x -= lo.x;
            lo.x = 0;
        }
        if (hi.x > 1) {
            lo.x -= hi.x - 1;
            hi.x = 1;
        }
        if (lo.y < 0) {
            hi.y -= lo.y;
            lo.y = 0;
        }
        if (hi.y > 1) {
            lo.y -= hi.y - 1;
            hi.y = 1;
        }
        polygon_ = {lo, Vec2(hi.x, lo.y), hi, Vec2(lo.x, hi.y)};
        return;
    }

    // With a centred midpoint at 25 %, end is about 1.571 and only corner (1, 1), at 0.785, comes
    // before it. The outline is (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
    const float end = kTwoPi * alpha;
    polygon_.push_back(midpoint_);
    polygon_.push_back(squareExit(midpoint_, directionAt(0.0f, reverse_)));
    std::vector<std::pair<float, Vec2>> corners;
    for (Vec2 corner : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        const Vec2 v = corner - midpoint_;
        // A midpoint lying on this corner has no direction towards it.
        if (v.length() < 1e-6f) {
            continue;
        }
        const float angle = angleOf(v, reverse_);
        // A corner at angle 0 is already in the outline as the first exit point.
        if (angle > 1e-6f && angle < end) {
            corners.emplace_back(angle, corner);
        }
    }
    // The corners are listed clockwise, so a reversed sweep meets them in another order.
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& corner : corners) {
        polygon_.push_back(corner.second);
    }
    polygon_.push_back(squareExit(midpoint_, directionAt(end, reverse_)));
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform)
{
    if (!sprite_ || sprite_->isEmpty() || getDisplayedOpacity() == 0) {
        return;
    }
    const std::vector<Vec2>& polygon = getVisiblePolygon();
    if (polygon.size() < 3) {
        return;
    }
    SpriteFrame* frame = sprite_->getSpriteFrame();
    // The sprite's own quad, placed as Sprite::draw places a trimmed frame.
    const Size& original = frame->getOriginalSize();
    const Rect& r = frame->getRect();
    const Size content = getContentSize();
    const float sx = original.width > 0 ? content.width / original.width : 1.0f;
    const float sy = original.height > 0 ? content.height / original.height : 1.0f;
    // The frame's offset counts from the centred position: original width 100, frame width 60 and
    // offset 5 give 25 before scaling.
    const float x = ((original.width - r.size.width) / 2.0f + frame->getOffset().x) * sx;
    const float y = ((original.height - r.size.height) / 2.0f + frame->getOffset().y) * sy;
    Vertex quad[4];
    Sprite::frameQuad(*frame, Rect(x, y, r.size.width * sx, r.size.height * sy), sprite_->isFlippedX(),
                      sprite_->isFlippedY(), quad);

    const Color3B& own = getDisplayedColor();
    const Color3B& tint = sprite_->getColor();
    const Color4B color(static_cast<uint8_t>(own.r * tint.r / 255),
                        static_cast<uint8_t>(own.g * tint.g / 255),
                        static_cast<uint8_t>(own.b * tint.b / 255),
                        static_cast<uint8_t>(getDisplayedOpacity() * sprite_->getOpacity() / 255));
    std::vector<Vertex> vertices;
    vertices.reserve(polygon.size());
    for (Vec2 p : polygon) {
        // Outline points are fractions along the quad's edges from corner 0 to 1 and from 0 to 2.
        // Texture coordinates use the same fractions, so the picture is cut off rather than
        // squeezed.
        const Vec2 position = quad[0].position + (quad[1].position - quad[0].position) * p.x +
                              (quad[2].position - quad[0].position) * p.y;
        const Vec2 tex = quad[0].tex + (quad[1].tex - quad[0].tex) * p.x + (quad[2].tex - quad[0].tex) * p.y;
        vertices.push_back({transform.apply(position), color, tex});
    }
    std::vector<uint16_t> indices;
    // A fan from point 0: four points give triangles 0, 1, 2 and 0, 2, 3. In the radial shape
    // point 0 is the midpoint, from which the whole outline was swept.
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<uint16_t>(i));
        indices.push_back(static_cast<uint16_t>(i + 1));
    }
    renderer.drawTriangles(frame->getTexture(), vertices.data(), vertices.size(), indices.data(),
                           indices.size(), sprite_->getBlendMode());
}

} // namespace engine
