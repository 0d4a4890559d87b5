#pragma once

#include "engine/render/Renderer.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class SdlOffscreen;

// Draws the node tree through an SDL_Renderer (software or accelerated):
// textured triangles with SDL_RenderGeometry, textures made lazily from
// the pixels of Texture2D and cached per renderer in its backend slot.
// The design area is fitted whole into the output (uniform scale, centred,
// black borders, nothing drawn outside it). Clipping renders stencil and
// content into offscreen images, masks on the CPU and keeps the result per
// clipping node while its picture stays the same. A clip whose mask is a
// plain axis-aligned rectangle skips that pass while its picture changes
// from frame to frame: it draws its content straight to the output inside
// the renderer's clip rectangle (nested ones within each other), and is
// kept as an image again once it holds still for a frame.
class SdlRenderer : public Renderer {
public:
    // `renderer` is not owned; `serial` is its SdlRendererRegistry number.
    SdlRenderer(SDL_Renderer* renderer, uint64_t serial);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(const Size& designSize) override;
    void endFrame() override;
    void drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color) override;
    void drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendMode blend) override;
    void drawClipped(const ClipCommand& clip) override;

    // Where the design area lands on the output, in output pixels.
    SDL_FRect getViewport() const
    {
        return {originX_, originY_, designWidth_ * scale_, designHeight_ * scale_};
    }
    // Masked clips kept from earlier frames (tests).
    size_t cachedClipCount() const { return clipCache_.size(); }
    // Masked clip images built so far, cached ones not counted (tests).
    uint64_t clipBuilds() const { return clipBuilds_; }

private:
    struct CachedClip {
        uint64_t fingerprint = 0;
        SDL_Rect area{};
        float scale = 0.0f;
        SDL_Texture* texture = nullptr;
        bool usedThisFrame = false;
        uint64_t lastSeen = 0; // the fingerprint drawn last frame, kept or not
    };
    // A renderer drawing into an offscreen image with a fixed mapping.
    SdlRenderer(SDL_Renderer* renderer, uint64_t serial, float scale, float designWidth, float designHeight);

    SDL_FPoint toPixels(const Vec2& design) const
    {
        return {originX_ + design.x * scale_, originY_ + (designHeight_ - design.y) * scale_};
    }
    // Draws six indices as one rectangle copy or fill when they form an
    // axis-aligned quad of one colour; false leaves them to the triangles.
    bool drawAsRectangle(SDL_Texture* texture, const int* six);
    void flushTriangles(SDL_Texture* texture);
    void drawClippedToRect(const ClipCommand& clip, const Rect& maskRect);
    bool buildClip(const ClipCommand& clip, const SDL_Rect& area, CachedClip& into);
    void dropClip(CachedClip& clip);

    SDL_Renderer* renderer_;
    uint64_t serial_;
    bool cachesClips_ = true;
    bool opaqueFill_ = false;
    bool opaqueTexture_ = false; // the texture being drawn has no transparent pixel
    float scale_ = 1.0f;
    float originX_ = 0.0f;
    float originY_ = 0.0f;
    float designWidth_ = 0.0f;
    float designHeight_ = 0.0f;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<int> batch_;
    // The clip rectangle in force, in output pixels.
    SDL_Rect clipRect_{};
    std::map<uint64_t, CachedClip> clipCache_;
    uint64_t clipBuilds_ = 0;
    // Clipping target and the renderer drawing into it; made on first use.
    std::unique_ptr<SdlOffscreen> offscreen_;
    std::unique_ptr<SdlRenderer> offscreenRenderer_;
};

} // namespace engine
