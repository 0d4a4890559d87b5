/*
 * Turns an image name into a sprite frame for a widget and tells how large a frame displays. PLIST
 * names are looked up in the sprite frame cache; others load as image files and get a frame over
 * the whole texture.
 */
#include "engine/ui/TextureResType.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* loadWidgetFrame(const std::string& name, TextureResType type, const char* widgetKind)
{
    // An empty name yields null without a log line, unlike a failed lookup.
    if (name.empty()) {
        return nullptr;
    }
    if (type == TextureResType::PLIST) {
        SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        if (!frame) {
            log("%s: no sprite frame \"%s\"", widgetKind, name.c_str());
        }
        return frame;
    }
    Texture2D* texture = TextureCache::getInstance().addImage(name);
    if (!texture) {
        log("%s: no image file \"%s\"", widgetKind, name.c_str());
        return nullptr;
    }
    const Size size = texture->getContentSize();
    return SpriteFrame::create(texture, Rect(0, 0, size.width, size.height));
}

Size frameDisplaySize(const SpriteFrame* frame)
{
    if (!frame) {
        return Size();
    }
    const Size& original = frame->getOriginalSize();
    // An original size of 100x80 wins over a 60x40 rect; if either side is 0, the rect's size is
    // used.
    if (original.width > 0.0f && original.height > 0.0f) {
        return original;
    }
    return frame->getRect().size;
}

} // namespace engine
