#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Open TTF fonts shared by every label, by resolved font file and pixel
// size. Opens SDL_ttf on first use (it needs no window). Main thread only.
class FontCache {
public:
    static FontCache& getInstance();

    // Resolves through the search paths. Null when the file is missing or
    // not a font (an unreadable one is logged once). An outline above 0
    // gives a separate font that draws glyph outlines of that width.
    TTF_Font* getFont(const std::string& fontFile, int pixelSize, int outline = 0);
    // The full path a font name resolves to, empty when there is none.
    std::string resolve(const std::string& fontFile) const;
    bool isReadable(const std::string& fontFile);
    // Logs `message` the first time it is given for `fontFile`.
    void reportOnce(const std::string& fontFile, const std::string& message);

    void clear();
    size_t size() const { return fonts_.size(); }

private:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    bool ensureInit();

    bool initTried_ = false;
    bool initOk_ = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::set<std::string> unreadable_;
    // Font names to the paths they were found at, for one lookup generation.
    mutable std::map<std::string, std::string> resolved_;
    mutable unsigned resolvedGeneration_ = 0;
    std::set<std::string> reported_;
};

} // namespace engine
