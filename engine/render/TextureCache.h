#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

// Textures by full path. Names are looked up through the search paths, so
// "bg.png" and its full path are one key. A texture removed from the cache
// stays alive while a sprite or frame still uses it.
class TextureCache {
public:
    static TextureCache& getInstance();

    // Loads (or returns the cached) texture; null with a log line when the
    // file is missing or not an image.
    Texture2D* addImage(const std::string& filename);
    // Decodes on a worker thread; the callback runs on the main thread in a
    // later frame, with null on failure.
    void addImageAsync(const std::string& filename, std::function<void(Texture2D*)> callback);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    // Drops textures that nothing else holds.
    void removeUnusedTextures();
    size_t size() const { return textures_.size(); }

    // Waits for loads in flight (shutdown and tests).
    void waitForAsyncLoads();

private:
    TextureCache();
    ~TextureCache();
    std::string keyFor(const std::string& filename) const;

    std::map<std::string, RefPtr<Texture2D>> textures_;
    struct AsyncLoader;
    std::unique_ptr<AsyncLoader> loader_;
};

} // namespace engine
