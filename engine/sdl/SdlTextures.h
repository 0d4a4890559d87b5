#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture2D;

// SDL textures belong to one SDL_Renderer and die with it. Each renderer we
// draw with is registered under a serial number, so a texture's cached SDL
// copies can tell which of their renderers still exist and never touch a
// destroyed one. Main thread only.
class SdlRendererRegistry {
public:
    static uint64_t add(SDL_Renderer* renderer);
    // Call before destroying the SDL_Renderer.
    static void remove(uint64_t serial);
    static bool isAlive(uint64_t serial);
};

// The SDL copy of a texture's pixels for one renderer, made on first use and
// kept in the texture's backend slot until its pixels change. Null when SDL
// cannot make it (logged). `opaque`, when given, tells whether every pixel
// has full alpha (such a copy needs no blending).
SDL_Texture* sdlTextureFor(const Texture2D& texture, SDL_Renderer* renderer, uint64_t rendererSerial,
                           bool* opaque = nullptr);

} // namespace engine
