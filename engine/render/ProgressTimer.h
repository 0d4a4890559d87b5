#pragma once

#include "engine/actions/ProgressActions.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

#include <vector>

namespace engine {

// Shows part of a sprite by a percentage (0..100, clamped), so ProgressTo
// and ProgressFromTo drive it. Radial: a sector around the midpoint,
// growing clockwise from 12 o'clock (anticlockwise when reversed). Bar:
// a rectangle growing from the midpoint along the axes whose bar change
// rate is 1 (midpoint (0, y) with rate (1, 0) fills left to right;
// reversed grows from the mirrored midpoint). The sprite lends its frame,
// colour, opacity and flips, tinted by the timer's own displayed colour and
// opacity; the timer takes the sprite's content size.
class ProgressTimer : public Node, public PercentageTarget {
public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);
    bool init(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type);
    Type getType() const { return type_; }
    void setPercentage(float percentage) override;
    float getPercentage() const override { return percentage_; }
    // In the sprite's unit square, (0, 0) bottom-left.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return reverse_; }

    // The visible outline in the unit square, as a convex polygon (radial:
    // a fan starting at the midpoint; bar: four corners). Empty at 0 %.
    const std::vector<Vec2>& getVisiblePolygon() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    void rebuild() const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0.0f;
    Vec2 midpoint_ = Vec2(0.5f, 0.5f);
    Vec2 barChangeRate_ = Vec2(1.0f, 1.0f);
    bool reverse_ = false;
    mutable std::vector<Vec2> polygon_;
    mutable bool dirty_ = true;
};

} // namespace engine
