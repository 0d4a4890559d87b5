/*
 * Loads sprite sheets into a map of frames by name and remembers which names each sheet brought
 * in, so a sheet can be dropped as a unit. Loading reads the plist, finds and loads its texture
 * unless the caller supplies one, then addFrames checks and stores each entry. Both maps have to
 * change together when sheets are added or removed.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Plist.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
// The resolved path serves as the key, so different spellings that resolve to one file share an
// entry. A name that does not resolve is used as given.
std::string sheetKey(const std::string& plist)
{
    const std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// "a.plist" gives an empty string.
std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance()
{
    static SpriteFrameCache cache;
    return cache;
}

std::string SpriteFrameCache::textureFileForSheet(const std::string& plist)
{
    PlistValue root;
    std::string textureName;
    if (readPlistFile(plist, root)) {
        textureName = root["metadata"]["textureFileName"].asString();
    }
    if (textureName.empty()) {
        // A sheet without metadata uses the PNG of the same name.
        textureName = plist.substr(0, plist.rfind('.')) + ".png";
    }
    // The name may come straight from the sheet's data, so it is checked before being joined to a
    // directory. The empty result makes addSpriteFramesWithFile report a missing texture.
    if (!FileUtils::isSafeRelativeName(textureName)) {
        log("SpriteFrameCache: sheet \"%s\" names an unsafe texture path", plist.c_str());
        return {};
    }
    // A file beside the plist wins over the bare name. Without metadata, "ui/icons.plist" yields
    // "ui/icons.png", which already carries its directory; if no such path exists below the
    // plist's own directory, that name is returned unchanged.
    const std::string beside = directoryOf(sheetKey(plist)) + textureName;
    return FileUtils::getInstance().isFileExist(beside) ? beside : textureName;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    PlistValue root;
    if (!readPlistFile(plist, root)) {
        return false;
    }
    const std::string textureFile = textureFileForSheet(plist);
    Texture2D* texture = textureFile.empty() ? nullptr : TextureCache::getInstance().addImage(textureFile);
    if (!texture) {
        log("SpriteFrameCache: no texture for sheet \"%s\"", plist.c_str());
        return false;
    }
    return addFrames(plist, root, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    PlistValue root;
    if (!texture || !readPlistFile(plist, root)) {
        return false;
    }
    return addFrames(plist, root, texture);
}

// Returns true once a frames dict is found, even if some entries are skipped; one bad frame does
// not cost the rest of the sheet.
bool SpriteFrameCache::addFrames(const std::string& plist, const PlistValue& root, Texture2D* texture)
{
    const PlistValue& frames = root["frames"];
    if (!frames.isDict()) {
        log("SpriteFrameCache: \"%s\" has no frames", plist.c_str());
        return false;
    }
    // Creates the sheet's entry before any frame is accepted, so the sheet counts as loaded from
    // here on. Loading it again adds to the same set.
    auto& names = framesBySheet_[sheetKey(plist)];
    for (const auto& [name, info] : frames.asDict()) {
        float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, sw = 0, sh = 0;
        // Half a pixel of slack tolerates fractional values: in a texture 256 wide, x 200 with w
        // 56 passes, while w 57 ends at 257, past 256.5, and is skipped.
        if (!parsePlistRect(info["frame"].asString(), x, y, w, h) || w < 0 || h < 0 ||
            x + w > static_cast<float>(texture->getPixelsWide()) + 0.5f ||
            y + h > static_cast<float>(texture->getPixelsHigh()) + 0.5f) {
            log("SpriteFrameCache: frame \"%s\" in \"%s\" is malformed or outside its texture", name.c_str(),
                plist.c_str());
            continue;
        }
        parsePlistPoint(info["offset"].asString("{0,0}"), ox, oy);
        // If either value is still 0 here, SpriteFrame::init uses the rectangle's size as the
        // original size.
        parsePlistPoint(info["sourceSize"].asString(), sw, sh);
        const bool rotated = info["rotated"].asBool(false);
        SpriteFrame* frame =
            SpriteFrame::create(texture, Rect(x, y, w, h), rotated, Vec2(ox, oy), Size(sw, sh));
        if (frame) {
            // A frame already stored under this name is replaced; sprites showing the old one keep
            // it through their own reference.
            frames_[name] = frame;
            names.insert(name);
        }
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return framesBySheet_.count(sheetKey(plist)) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    auto it = framesBySheet_.find(sheetKey(plist));
    if (it == framesBySheet_.end()) {
        return;
    }
    for (const std::string& name : it->second) {
        frames_.erase(name);
    }
    // Has to follow the loop, which walks the name set stored in this very entry.
    framesBySheet_.erase(it);
}

// The name is not recorded under a sheet, so this does not affect isSpriteFramesWithFileLoaded.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (frame) {
        frames_[name] = frame;
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    // The name stays in its sheet's set; removing that sheet later just erases a key that is no
    // longer there.
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames()
{
    frames_.clear();
    framesBySheet_.clear();
}

// The pointer is borrowed from the cache: a caller keeping it beyond a removal needs a reference
// of its own, as Sprite takes in frame_.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

} // namespace engine
