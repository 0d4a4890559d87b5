#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

#include <map>
#include <set>
#include <string>

namespace engine {

// Sprite frames by name, filled from sheets: a PNG and a plist listing its
// frames ("frames" dict of name -> {frame, offset, rotated, sourceSize},
// "metadata" -> {textureFileName}).
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // False with a log line when the plist or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    // With the texture already loaded (the loading scene's async path).
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void removeSpriteFramesFromFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    size_t size() const { return frames_.size(); }

    // The texture file a sheet names, resolved next to the plist.
    static std::string textureFileForSheet(const std::string& plist);

private:
    SpriteFrameCache() = default;
    bool addFrames(const std::string& plist, const class PlistValue& root, Texture2D* texture);

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::set<std::string>> framesBySheet_;
};

} // namespace engine
