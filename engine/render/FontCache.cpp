/*
 * Opens SDL_ttf fonts on demand and keeps each one open per resolved path, pixel size and outline.
 * A request first turns the file name into a path, then skips paths that failed before, starts the
 * library if needed, and only then looks for an open font or loads one. The cache owns the fonts
 * it hands out, and clearing it closes them all.
 */
#include "engine/render/FontCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <SDL_ttf.h>

namespace engine {

FontCache& FontCache::getInstance()
{
    static FontCache cache;
    return cache;
}

FontCache::~FontCache()
{
    // Fonts must be closed while the library is still running, so this comes before TTF_Quit.
    clear();
    if (initOk_) {
        TTF_Quit();
    }
}

bool FontCache::ensureInit()
{
    if (!initTried_) {
        // Set before the attempt, so a failed start is logged once and not tried again.
        initTried_ = true;
        initOk_ = TTF_Init() == 0;
        if (!initOk_) {
            log("FontCache: SDL_ttf did not start: %s", TTF_GetError());
        }
    }
    return initOk_;
}

// Every label asks on every layout and drawing; a search costs a stat per
// search path, so a found path is kept until the search paths change.
std::string FontCache::resolve(const std::string& fontFile) const
{
    if (fontFile.empty()) {
        return {};
    }
    const FileUtils& files = FileUtils::getInstance();
    const unsigned generation = files.lookupGeneration();
    if (generation != resolvedGeneration_) {
        resolved_.clear();
        resolvedGeneration_ = generation;
    }
    auto it = resolved_.find(fontFile);
    if (it != resolved_.end()) {
        return it->second;
    }
    std::string path = files.fullPathForFilename(fontFile);
    // Only hits are kept; a missing file is searched for on every call and is found once it
    // appears.
    if (!path.empty()) {
        resolved_.emplace(fontFile, path);
    }
    return path;
}

bool FontCache::isReadable(const std::string& fontFile)
{
    return getFont(fontFile, 12) != nullptr;
}

TTF_Font* FontCache::getFont(const std::string& fontFile, int pixelSize, int outline)
{
    const std::string path = resolve(fontFile);
    if (path.empty() || unreadable_.count(path) || !ensureInit()) {
        return nullptr;
    }
    // Clamped before the lookup, so sizes 0 and -3 share the entry for size 1. The outline is part
    // of the key because it is set on the font object itself.
    const auto key = std::make_tuple(path, pixelSize < 1 ? 1 : pixelSize, outline < 0 ? 0 : outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), std::get<1>(key));
    if (font && std::get<2>(key) > 0) {
        TTF_SetFontOutline(font, std::get<2>(key));
    }
    if (!font) {
        // One failed open blocks the path for every size and outline until clear() runs.
        unreadable_.insert(path);
        log("FontCache: \"%s\" is not a readable font: %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    fonts_.emplace(key, font);
    return font;
}

void FontCache::reportOnce(const std::string& fontFile, const std::string& message)
{
    // The file name alone is the key, so a second, different message about the same font is
    // dropped.
    if (reported_.insert(fontFile).second) {
        log("%s", message.c_str());
    }
}

// Pointers from getFont() are dead after this call. Failed paths and reported names are forgotten
// too, so they can be tried and logged again.
void FontCache::clear()
{
    for (auto& entry : fonts_) {
        TTF_CloseFont(entry.second);
    }
    fonts_.clear();
    resolved_.clear();
    unreadable_.clear();
    reported_.clear();
}

} // namespace engine
