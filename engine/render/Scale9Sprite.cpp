/*
 * Turns one sprite frame into up to nine textured quads and draws them in a single call. Every way
 * of choosing a picture ends in setSpriteFrame(SpriteFrame*), and the setters that affect geometry
 * only raise dirty_. The next getLocalQuads, from draw or from a caller, rebuilds quads_ and
 * indices_ together through splitAxis and frameToTexture. Colour, opacity, blend mode and the
 * node's transform are applied in draw, so changing them costs no rebuild.
 */
#include "engine/render/Scale9Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace engine {

Scale9Sprite* Scale9Sprite::create()
{
    return createRef<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets)
{
    Scale9Sprite* sprite = create();
    if (sprite) {
        sprite->setCapInsets(capInsets);
        sprite->setTexture(filename);
    }
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    Scale9Sprite* sprite = create();
    if (sprite) {
        sprite->setCapInsets(capInsets);
        sprite->setSpriteFrame(frame);
    }
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets)
{
    Scale9Sprite* sprite = create();
    if (sprite) {
        sprite->setCapInsets(capInsets);
        sprite->setSpriteFrame(frameName);
    }
    return sprite;
}

// Arms sizeFromFrame_, so the first non-null frame gives the node its size unless setContentSize
// runs before it.
bool Scale9Sprite::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    sizeFromFrame_ = true;
    return true;
}

void Scale9Sprite::setSpriteFrame(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named \"%s\"", frameName.c_str());
    }
    // A null frame is passed on as well, so an unknown name clears the picture shown before
    // instead of keeping it.
    setSpriteFrame(frame);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame)
{
    frame_ = frame;
    dirty_ = true;
    // A null frame leaves the flag armed, so a good frame set after a missing one can still give
    // the size.
    if (frame && sizeFromFrame_) {
        // Calls the base directly, as dirty_ and the flag are handled here. The size is that of
        // the stored rectangle, not the frame's original size, which matches the source extent
        // used in rebuildQuads.
        Node::setContentSize(frame->getRect().size);
        sizeFromFrame_ = false;
    }
}

void Scale9Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) {
        log("Scale9Sprite: no texture \"%s\"", filename.c_str());
    }
    setTexture(texture);
}

void Scale9Sprite::setTexture(Texture2D* texture)
{
    if (!texture) {
        setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
        return;
    }
    const Size size = texture->getContentSize();
    setSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, size.width, size.height)));
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    capInsets_ = capInsets;
    dirty_ = true;
}

void Scale9Sprite::setContentSize(const Size& size)
{
    // Even a size equal to the current one counts as the caller's choice, so later frames no
    // longer change it.
    sizeFromFrame_ = false;
    // The comparison has to come before the base stores the new size; afterwards the two would be
    // equal and the old quads would stay in use.
    if (size != getContentSize()) {
        dirty_ = true;
    }
    Node::setContentSize(size);
}

void Scale9Sprite::setScale9Enabled(bool enabled)
{
    scale9Enabled_ = enabled;
    dirty_ = true;
}

// Const for callers, yet it fills the mutable caches. The returned reference shows new contents
// after the next rebuild, so don't keep pointers to its vertices across a change.
const std::vector<Vertex>& Scale9Sprite::getLocalQuads() const
{
    if (dirty_) {
        rebuildQuads();
    }
    return quads_;
}

namespace {

// Splits `source` (the frame's extent on one axis) at the inset into up to
// three spans, and gives each its drawn length for a `target` extent.
struct Spans {
    // Span i reads the source from src[i] to src[i + 1] and is drawn dst[i] long; a drawn length
    // of 0 makes rebuildQuads skip it.
    float src[4];
    float dst[3];
};

// With source 30, inset 10 and middle 10, a target of 100 gives drawn lengths 10, 80, 10. A target
// of 15 is less than the borders' 20, so they shrink by 0.75 to 7.5, 0, 7.5.
Spans splitAxis(float source, float inset, float middle, float target, bool whole)
{
    Spans s{};
    // The middle span takes the entire source and the outer two are empty, so both axes together
    // yield one quad.
    if (whole) {
        s.src[0] = s.src[1] = 0;
        s.src[2] = s.src[3] = source;
        s.dst[0] = s.dst[2] = 0;
        s.dst[1] = target;
        return s;
    }
    // Insets reaching past the frame are cut to it: source 30, inset 25, middle 20 become 25, 5
    // and a last span of 0. The caller has ruled out a source of 0 or less, which keeps both clamp
    // ranges valid.
    const float first = std::clamp(inset, 0.0f, source);
    const float mid = std::clamp(middle, 0.0f, source - first);
    const float last = source - first - mid;
    s.src[0] = 0;
    s.src[1] = first;
    s.src[2] = first + mid;
    s.src[3] = source;
    const float borders = first + last;
    if (target < borders && borders > 0) {
        const float shrink = target / borders;
        s.dst[0] = first * shrink;
        s.dst[1] = 0;
        s.dst[2] = last * shrink;
    } else {
        s.dst[0] = first;
        s.dst[1] = target - borders;
        s.dst[2] = last;
    }
    return s;
}

// A point of the upright frame (pixels, y down) in texture coordinates.
Vec2 frameToTexture(const SpriteFrame& frame, float fx, float fy)
{
    const Texture2D& texture = *frame.getTexture();
    // At least 1, so a texture reporting no pixels does not cause a division by zero.
    const float tw = static_cast<float>(std::max(1, texture.getPixelsWide()));
    const float th = static_cast<float>(std::max(1, texture.getPixelsHigh()));
    const Rect& r = frame.getRect();
    // An upright 100x50 frame stored at (0, 0) covers 50x100 in the sheet: its upright top-left
    // (0, 0) maps to pixel (50, 0), and its bottom-left (0, 50) to pixel (0, 0).
    if (frame.isRotated()) {
        // Stored turned clockwise: upright x runs down the sheet, upright y right to left.
        return Vec2((r.getMinX() + r.size.height - fy) / tw, (r.getMinY() + fx) / th);
    }
    return Vec2((r.getMinX() + fx) / tw, (r.getMinY() + fy) / th);
}

} // namespace

void Scale9Sprite::rebuildQuads() const
{
    // Cleared before the early returns, so an empty result is cached too and not recomputed on
    // each call.
    dirty_ = false;
    quads_.clear();
    indices_.clear();
    if (!frame_ || !frame_->getTexture()) {
        return;
    }
    const Size source = frame_->getRect().size;
    const Size target = getContentSize();
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) {
        return;
    }
    // Only four zero values count as no insets; a single non-zero one turns on splitting for both
    // axes.
    const bool whole = !scale9Enabled_ || (capInsets_.origin.x == 0 && capInsets_.origin.y == 0 &&
                                           capInsets_.size.width == 0 && capInsets_.size.height == 0);
    const Spans columns =
        splitAxis(source.width, capInsets_.origin.x, capInsets_.size.width, target.width, whole);
    const Spans rows =
        splitAxis(source.height, capInsets_.origin.y, capInsets_.size.height, target.height, whole);

    // Rows run top (image y 0) to bottom; the node's y runs up.
    float top = target.height;
    // For a 30x30 frame with insets (10, 10, 10, 10) drawn at 100x60, the rows are 10, 40 and 10
    // high, so top goes 60, 50, 10, 0. The columns are 10, 80 and 10 wide, which gives nine quads:
    // 36 vertices and 54 indices.
    for (int row = 0; row < 3; ++row) {
        const float height = rows.dst[row];
        if (height <= 0) {
            continue;
        }
        const float bottom = top - height;
        float left = 0;
        for (int col = 0; col < 3; ++col) {
            const float width = columns.dst[col];
            if (width <= 0) {
                continue;
            }
            const float right = left + width;
            const float sx0 = columns.src[col], sx1 = columns.src[col + 1];
            const float sy0 = rows.src[row], sy1 = rows.src[row + 1];
            // Nine quads at most put the last base at 32, far inside 16 bits.
            const auto base = static_cast<uint16_t>(quads_.size());
            // The lower vertices take sy1, the larger image y, because the image runs down while
            // the node runs up. Colours stay blank until draw fills them.
            quads_.push_back({Vec2(left, bottom), {}, frameToTexture(*frame_, sx0, sy1)});
            quads_.push_back({Vec2(right, bottom), {}, frameToTexture(*frame_, sx1, sy1)});
            quads_.push_back({Vec2(left, top), {}, frameToTexture(*frame_, sx0, sy0)});
            quads_.push_back({Vec2(right, top), {}, frameToTexture(*frame_, sx1, sy0)});
            // Two triangles per quad, sharing the diagonal from bottom-right to top-left.
            for (uint16_t i : {0, 1, 2, 2, 1, 3}) {
                indices_.push_back(static_cast<uint16_t>(base + i));
            }
            left = right;
        }
        top = bottom;
    }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform)
{
    if (!frame_ || getDisplayedOpacity() == 0) {
        return;
    }
    // Must run before indices_ is read below, since this call is what brings indices_ up to date
    // with the quads.
    const std::vector<Vertex>& quads = getLocalQuads();
    if (quads.empty()) {
        return;
    }
    const Color3B& c = getDisplayedColor();
    const Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    // A member rather than a local, so its storage is reused from frame to frame; quads_ itself
    // stays in node space and survives a moving node.
    transformed_.resize(quads.size());
    for (size_t i = 0; i < quads.size(); ++i) {
        transformed_[i] = {transform.apply(quads[i].position), color, quads[i].tex};
    }
    renderer.drawTriangles(frame_->getTexture(), transformed_.data(), transformed_.size(), indices_.data(),
                           indices_.size(), blend_);
}

} // namespace engine
