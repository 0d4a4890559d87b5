#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A transparent RGBA image with SDL's software renderer drawing into it:
// the CPU-side target clipping renders its stencil and content into.
class SdlOffscreen {
public:
    // Null (logged) when SDL cannot make it.
    static std::unique_ptr<SdlOffscreen> create(int width, int height);
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    SDL_Renderer* renderer() const { return renderer_; }
    uint64_t serial() const { return serial_; }

    // Makes the area fully transparent.
    void clear(const SDL_Rect& area);
    // Finishes pending drawing and copies the area out as RGBA, straight alpha.
    std::vector<uint8_t> read(const SDL_Rect& area);

private:
    SdlOffscreen() = default;

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    uint64_t serial_ = 0;
};

} // namespace engine
