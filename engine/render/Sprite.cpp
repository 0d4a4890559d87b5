/*
 * Draws one sprite frame as a single textured quad. The creators and setters, whether given a
 * file, a texture, a name or a frame, all lead to the virtual setSpriteFrame(SpriteFrame*), which
 * stores the frame and resizes the node. Nothing is cached between frames: draw places the trimmed
 * rectangle inside the content size, gets corners from frameQuad, then applies transform and
 * colour.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create()
{
    return createRef<Sprite>();
}

Sprite* Sprite::create(const std::string& filename)
{
    Sprite* sprite = create();
    if (sprite) {
        sprite->setTexture(filename);
    }
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    Sprite* sprite = create();
    if (sprite) {
        sprite->setTexture(texture);
    }
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    Sprite* sprite = create();
    if (sprite) {
        sprite->setSpriteFrame(frame);
    }
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName)
{
    Sprite* sprite = create();
    if (sprite) {
        sprite->setSpriteFrame(frameName);
    }
    return sprite;
}

bool Sprite::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Sprite::setSpriteFrame(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", frameName.c_str());
    }
    // Goes through the virtual overload, so a subclass overriding it also sees frames chosen by
    // name, and null for a name that was not found.
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    frame_ = frame;
    // Each new frame overwrites the content size, including one set by hand, so a custom size has
    // to be set after the frame. The original size is used, so trimmed frames of one animation
    // keep the same node size.
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

void Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) {
        log("Sprite: no texture \"%s\"", filename.c_str());
    }
    setTexture(texture);
}

void Sprite::setTexture(Texture2D* texture)
{
    if (!texture) {
        setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
        return;
    }
    const Size size = texture->getContentSize();
    // Covers the entire texture, unrotated and with no offset; the original size then falls back
    // to the rectangle's size.
    setSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, size.width, size.height)));
}

Color4B Sprite::displayedColor4B() const
{
    const Color3B& c = getDisplayedColor();
    return Color4B(c.r, c.g, c.b, getDisplayedOpacity());
}

void Sprite::frameQuad(const SpriteFrame& frame, const Rect& rect, bool flipX, bool flipY, Vertex out[4])
{
    // SpriteFrame::init refuses a null texture, so an initialised frame has one to dereference.
    const Texture2D& texture = *frame.getTexture();
    const float tw = static_cast<float>(texture.getPixelsWide());
    const float th = static_cast<float>(texture.getPixelsHigh());
    const Rect& r = frame.getRect();
    // Texture-space corners of the frame: left/right, top/bottom of the image.
    const float u0 = r.getMinX() / tw, v0 = r.getMinY() / th;
    // The rect gives the upright size; a rotated frame spans it turned in the sheet.
    const float sw = frame.isRotated() ? r.size.height : r.size.width;
    // For an upright 60x20 frame stored rotated at (10, 10) in a 100x100 texture, sw is 20 and sh
    // is 60, so u runs from 0.1 to 0.3 and v from 0.1 to 0.7. The upright top-left then samples
    // (0.3, 0.1) and the top-right (0.3, 0.7).
    const float sh = frame.isRotated() ? r.size.width : r.size.height;
    const float u1 = (r.getMinX() + sw) / tw, v1 = (r.getMinY() + sh) / th;

    Vec2 tl(u0, v0), tr(u1, v0), bl(u0, v1), br(u1, v1);
    if (frame.isRotated()) {
        // Stored turned clockwise: the image's top-left sits at the sheet's top-right.
        tl = Vec2(u1, v0);
        tr = Vec2(u1, v1);
        bl = Vec2(u0, v0);
        br = Vec2(u0, v1);
    }
    // Flips come after the rotation is resolved, so they mirror the upright picture and not its
    // stored form. Only texture coordinates swap; the positions stay put.
    if (flipX) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (flipY) {
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    // In node space y runs up, so the rectangle's minimum y pairs with the bottom of the image.
    // The colour is left for the caller to fill.
    out[0] = {Vec2(rect.getMinX(), rect.getMinY()), {}, bl};
    out[1] = {Vec2(rect.getMaxX(), rect.getMinY()), {}, br};
    out[2] = {Vec2(rect.getMinX(), rect.getMaxY()), {}, tl};
    out[3] = {Vec2(rect.getMaxX(), rect.getMaxY()), {}, tr};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform)
{
    if (!frame_ || getDisplayedOpacity() == 0) {
        return;
    }
    // A trimmed frame sits inside its original size, moved by its offset.
    const Size& original = frame_->getOriginalSize();
    const Rect& r = frame_->getRect();
    const float w = r.size.width;
    const float h = r.size.height;
    const Size& content = getContentSize();
    // Resizing the node stretches the trimmed part and its margins alike; an original size of 0
    // falls back to a scale of 1 instead of dividing by it.
    const float sx = original.width > 0 ? content.width / original.width : 1.0f;
    const float sy = original.height > 0 ? content.height / original.height : 1.0f;
    // With original 100x80, rectangle 60x40, offset (5, -10) and content 200x80, the scales are 2
    // and 1. That gives x = (20 + 5) * 2 = 50, y = 20 - 10 = 10 and a quad of 120x40.
    const float x = ((original.width - w) / 2.0f + frame_->getOffset().x) * sx;
    const float y = ((original.height - h) / 2.0f + frame_->getOffset().y) * sy;
    Vertex quad[4];
    frameQuad(*frame_, Rect(x, y, w * sx, h * sy), flippedX_, flippedY_, quad);
    const Color4B color = displayedColor4B();
    for (Vertex& v : quad) {
        v.position = transform.apply(v.position);
        v.color = color;
    }
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    renderer.drawTriangles(frame_->getTexture(), quad, 4, indices, 6, blend_);
}

} // namespace engine
