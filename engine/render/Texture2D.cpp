/*
 * Decodes image files into tightly packed RGBA bytes and holds them as textures. createFromFile
 * chains decodeFile and createFromPixels, while decodeFile also works alone because it touches no
 * texture object. The byte count is tied to the width and height by init, and replacePixels keeps
 * it, which the index arithmetic in alphaAt relies on.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

// On failure only error is written; the size and pixel outputs keep their former values.
bool Texture2D::decodeFile(const std::string& fullPath, int& width, int& height, std::vector<uint8_t>& rgba,
                           std::string& error)
{
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    // RGBA32 means the bytes lie in the order R, G, B, A on any platform. The conversion makes a
    // new surface, so the loaded one can be freed at once.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        error = SDL_GetError();
        return false;
    }
    width = converted->w;
    height = converted->h;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_LockSurface(converted);
    // Rows are copied one at a time because pitch may include padding: a row 3 pixels wide is 12
    // bytes here, whatever the surface's pitch.
    for (int row = 0; row < height; ++row) {
        std::memcpy(rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4,
                    static_cast<const uint8_t*>(converted->pixels) +
                        static_cast<size_t>(row) * static_cast<size_t>(converted->pitch),
                    static_cast<size_t>(width) * 4);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

Texture2D* Texture2D::createFromFile(const std::string& fullPath)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (fullPath.empty() || !decodeFile(fullPath, width, height, rgba, error)) {
        log("Texture2D: cannot decode \"%s\": %s", fullPath.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* texture = createFromPixels(width, height, std::move(rgba));
    if (texture) {
        texture->setPath(fullPath);
    }
    return texture;
}

Texture2D* Texture2D::createFromPixels(int width, int height, std::vector<uint8_t> rgba)
{
    return createRef<Texture2D>(width, height, std::move(rgba));
}

// A 2 by 2 image needs exactly 16 bytes. The checks come before any assignment, so a rejected call
// changes nothing.
bool Texture2D::init(int width, int height, std::vector<uint8_t> rgba)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    return true;
}

uint8_t Texture2D::alphaAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    // Alpha is the fourth byte of a pixel: at width 4, pixel (1, 2) reads byte (2 * 4 + 1) * 4 + 3
    // = 39.
    return pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4 + 3];
}

// The dimensions can't change here: a buffer of another length is ignored without a report, and
// the version and backend data stay as they were.
void Texture2D::replacePixels(std::vector<uint8_t> rgba)
{
    if (rgba.size() != pixels_.size()) {
        return;
    }
    pixels_ = std::move(rgba);
    ++version_;
    backend_.reset();
}

} // namespace engine
