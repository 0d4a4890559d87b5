/*
 * Creates and copies frames that share a reference-counted texture, and rejects a null one at
 * init.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize)
{
    return createRef<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize)
{
    if (!texture) {
        return false;
    }
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // Unless both sides are positive the frame counts as untrimmed, so Sprite::draw can centre it
    // without a special case.
    originalSize_ = originalSize.width > 0 && originalSize.height > 0 ? originalSize : rect.size;
    return true;
}

SpriteFrame* SpriteFrame::clone() const
{
    // Copies the description only; both frames refer to the same texture.
    return create(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

} // namespace engine
