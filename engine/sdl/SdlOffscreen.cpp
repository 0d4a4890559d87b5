/*
 * Pairs an SDL surface with a software renderer that draws into it, and hands the result out as
 * bytes. The renderer is registered under a serial for as long as it exists. A caller clears an
 * area, draws through the renderer, then reads the area back.
 */
#include "engine/sdl/SdlOffscreen.h"

#include "engine/base/Log.h"
#include "engine/sdl/SdlTextures.h"

#include <algorithm>

namespace engine {

std::unique_ptr<SdlOffscreen> SdlOffscreen::create(int width, int height)
{
    // Owned from the start, so an early return frees whatever exists by then.
    std::unique_ptr<SdlOffscreen> target(new SdlOffscreen());
    target->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target->surface_) {
        log("SdlOffscreen: cannot make a %d x %d image: %s", width, height, SDL_GetError());
        return nullptr;
    }
    target->renderer_ = SDL_CreateSoftwareRenderer(target->surface_);
    if (!target->renderer_) {
        log("SdlOffscreen: cannot draw into a %d x %d image: %s", width, height, SDL_GetError());
        return nullptr;
    }
    target->serial_ = SdlRendererRegistry::add(target->renderer_);
    SDL_FillRect(target->surface_, nullptr, 0);
    return target;
}

SdlOffscreen::~SdlOffscreen()
{
    if (renderer_) {
        SdlRendererRegistry::remove(serial_);
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

void SdlOffscreen::clear(const SDL_Rect& area)
{
    // SDL queues draw calls while the fill writes at once; without the flush, earlier drawing
    // could land on the cleared area.
    SDL_RenderFlush(renderer_);
    SDL_FillRect(surface_, &area, 0);
}

std::vector<uint8_t> SdlOffscreen::read(const SDL_Rect& area)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(area.w) * static_cast<size_t>(area.h) * 4);
    // Drawing over transparency leaves colour premultiplied by coverage
    // (SDL's blend is exact "over" on a premultiplied target); undo that.
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, pixels.data(), area.w * 4) != 0) {
        log("SdlOffscreen: cannot read the image back: %s", SDL_GetError());
        std::fill(pixels.begin(), pixels.end(), uint8_t{0});
        return pixels;
    }
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        // Alpha 0 would divide by zero, and at 255 nothing changes. Otherwise a / 2 rounds to
        // nearest: colour 50 at alpha 100 becomes (12750 + 50) / 100 = 128.
        if (a == 0 || a == 255) {
            continue;
        }
        for (size_t c = 0; c < 3; ++c) {
            pixels[i + c] = static_cast<uint8_t>(std::min(255u, (pixels[i + c] * 255u + a / 2) / a));
        }
    }
    return pixels;
}

} // namespace engine
