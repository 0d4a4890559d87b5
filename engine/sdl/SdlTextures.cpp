/*
 * Keeps one SDL copy of a texture's pixels per renderer and hands it out on request.
 * sdlTextureFor() looks in the slot attached to the texture, discards entries of renderers that
 * are gone, then reuses, refreshes or makes the entry for the asking renderer. The map of living
 * serials is shared with the slot's destructor, which asks it before destroying a texture. A
 * renderer must be registered before its first lookup, because the next lookup discards entries
 * whose serial is not in the map.
 */
#include "engine/sdl/SdlTextures.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace engine {

namespace {

std::map<uint64_t, SDL_Renderer*>& aliveRenderers()
{
    static std::map<uint64_t, SDL_Renderer*> renderers;
    return renderers;
}

// Starts at 1 so that an entry's default serial 0 never counts as alive. Numbers are not reused,
// so a new renderer at an old one's address is not taken for it.
uint64_t nextSerial = 1;

struct SdlTextureSlot : Texture2D::BackendData {
    struct Entry {
        uint64_t rendererSerial = 0;
        SDL_Texture* texture = nullptr;
        // The texture's version when these pixels were uploaded; a different number later means
        // the copy is stale.
        uint64_t version = 0;
        bool opaque = false;
    };
    std::vector<Entry> entries;

    ~SdlTextureSlot() override
    {
        for (const Entry& e : entries) {
            if (e.texture && SdlRendererRegistry::isAlive(e.rendererSerial)) {
                SDL_DestroyTexture(e.texture);
            }
        }
    }
};

bool allOpaque(const Texture2D& texture)
{
    const std::vector<uint8_t>& pixels = texture.getPixels();
    // Alpha is the fourth byte of each RGBA pixel, so two pixels are tested at indices 3 and 7.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] != 255) {
            return false;
        }
    }
    return !pixels.empty();
}

// Needs tightly packed RGBA rows, w * h * 4 bytes in total, since the conversion reads w * 4 bytes
// per row without checking the vector's size.
SDL_Texture* upload(const Texture2D& texture, SDL_Renderer* renderer)
{
    // ARGB8888 is the format SDL's software blitters have fast paths for
    // (window surfaces are XRGB8888); other formats take a generic blitter.
    SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          texture.getPixelsWide(), texture.getPixelsHigh());
    if (!made) {
        log("SdlRenderer: cannot make a %d x %d texture for \"%s\": %s", texture.getPixelsWide(),
            texture.getPixelsHigh(), texture.getPath().c_str(), SDL_GetError());
        return nullptr;
    }
    const int w = texture.getPixelsWide();
    const int h = texture.getPixelsHigh();
    std::vector<uint8_t> converted(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, texture.getPixels().data(), w * 4,
                      SDL_PIXELFORMAT_ARGB8888, converted.data(), w * 4);
    SDL_UpdateTexture(made, nullptr, converted.data(), w * 4);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return made;
}

} // namespace

uint64_t SdlRendererRegistry::add(SDL_Renderer* renderer)
{
    const uint64_t serial = nextSerial++;
    aliveRenderers()[serial] = renderer;
    return serial;
}

void SdlRendererRegistry::remove(uint64_t serial)
{
    aliveRenderers().erase(serial);
}

bool SdlRendererRegistry::isAlive(uint64_t serial)
{
    return aliveRenderers().count(serial) != 0;
}

SDL_Texture* sdlTextureFor(const Texture2D& texture, SDL_Renderer* renderer, uint64_t rendererSerial,
                           bool* opaque)
{
    auto* slot = dynamic_cast<SdlTextureSlot*>(texture.getBackendData());
    if (!slot) {
        auto fresh = std::make_unique<SdlTextureSlot>();
        slot = fresh.get();
        // The slot is the renderer's cache, not part of the picture.
        const_cast<Texture2D&>(texture).setBackendData(std::move(fresh));
    }
    // Drop copies whose renderer is gone (its textures went with it).
    auto& entries = slot->entries;
    // The entries go without SDL_DestroyTexture, since destroying a renderer has already freed its
    // textures.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const SdlTextureSlot::Entry& e) {
                                     return !SdlRendererRegistry::isAlive(e.rendererSerial);
                                 }),
                  entries.end());
    for (SdlTextureSlot::Entry& e : entries) {
        if (e.rendererSerial != rendererSerial) {
            continue;
        }
        if (e.version != texture.getVersion()) {
            if (e.texture) {
                SDL_DestroyTexture(e.texture);
            }
            e.texture = upload(texture, renderer);
            // Stored even when the upload gave null, so a failure is not tried again until the
            // pixels change.
            e.version = texture.getVersion();
            e.opaque = allOpaque(texture);
        }
        if (opaque) {
            *opaque = e.opaque;
        }
        return e.texture;
    }
    // A failed upload is remembered too, so it is logged once, not every frame.
    SDL_Texture* made = upload(texture, renderer);
    entries.push_back({rendererSerial, made, texture.getVersion(), allOpaque(texture)});
    if (opaque) {
        *opaque = entries.back().opaque;
    }
    return made;
}

} // namespace engine
