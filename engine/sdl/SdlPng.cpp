/*
 * Reads a renderer's output into tightly packed RGBA bytes and writes such bytes to a PNG file. A
 * failed read gives an empty vector and a size of 0 by 0, which savePng refuses.
 */
#include "engine/sdl/SdlPng.h"

#include "engine/base/Log.h"

#include <SDL_image.h>

namespace engine {

bool savePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log("savePng: no picture to write to \"%s\"", path.c_str());
        return false;
    }
    // The surface borrows the vector's bytes instead of copying them, so it must be freed before
    // they go. SDL asks for a mutable pointer, though saving only reads.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log("savePng: %s", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) {
        log("savePng: cannot write \"%s\": %s", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return ok;
}

std::vector<uint8_t> readRenderOutput(SDL_Renderer* renderer, int& width, int& height)
{
    // Zeroed first, so each failure below reports an empty size.
    width = 0;
    height = 0;
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        log("readRenderOutput: no output to read");
        return {};
    }
    // The clip rectangle limits drawing, not reading, but be explicit.
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    // Kept apart from the rectangle, so a renderer that had no clip is not given one afterwards.
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderSetClipRect(renderer, nullptr);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const int result = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
    if (clipped) {
        SDL_RenderSetClipRect(renderer, &clip);
    }
    if (result != 0) {
        log("readRenderOutput: %s", SDL_GetError());
        return {};
    }
    width = w;
    height = h;
    return pixels;
}

} // namespace engine
