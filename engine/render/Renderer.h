#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <cstddef>
#include <cstdint>

namespace engine {

class Texture2D;
struct ClipCommand;

// A corner of a textured triangle, in design space; tex in [0, 1] with
// (0, 0) the image's top-left.
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 tex;
};

enum class BlendMode {
    Alpha,    // source over, straight alpha
    Additive, // glows and particles
};

// What nodes draw with. The director hands the running scene to one
// renderer per frame; the desktop backend draws for real, the null
// renderer only counts, so everything runs headless.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(const Size& designSize) = 0;
    virtual void endFrame() = 0;

    // A solid rectangle in node space, placed by `transform` in design space.
    virtual void drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color) = 0;
    // Triangles of one texture (null: untextured), already in design space.
    virtual void drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                               const uint16_t* indices, size_t indexCount, BlendMode blend) = 0;
    // Draws `clip.content` only where `clip.stencil` lets it through (a
    // stencil pixel passes when stencilPasses(its alpha, threshold, inverted),
    // ClipMask.h). Both lists are already in design space; the stencil
    // itself never shows. A backend without a stencil buffer (SDL's software
    // renderer) does it on the CPU:
    //   1. area = clip.bounds() (empty: draw nothing) in window pixels;
    //   2. replay clip.stencil into a transparent RGBA image over the area,
    //      and clip.content into another (nested clips inside the content
    //      come back to this call and composite into that image);
    //   3. maskByStencil(content, stencil, ...) and draw the masked image over
    //      the frame with normal alpha blending.
    // The result may be kept per `clip.owner` and reused while
    // `clip.fingerprint()` and the area stay the same: the fingerprint
    // covers every vertex, colour, texture and texture version drawn, so an
    // unchanged one means an unchanged picture. A stencil that is a single
    // solid rectangle with an axis-aligned transform may use a clip
    // rectangle instead.
    virtual void drawClipped(const ClipCommand& clip) = 0;
};

// Draws nothing; counts what it was asked to draw.
class NullRenderer : public Renderer {
public:
    void beginFrame(const Size&) override { ++frames_; }
    void endFrame() override {}
    void drawSolidRect(const AffineTransform&, const Rect&, const Color4B&) override { ++drawCalls_; }
    void drawTriangles(const Texture2D*, const Vertex*, size_t, const uint16_t*, size_t indexCount,
                       BlendMode) override
    {
        ++drawCalls_;
        triangles_ += indexCount / 3;
    }
    void drawClipped(const ClipCommand&) override
    {
        ++drawCalls_;
        ++clips_;
    }

    size_t frames() const { return frames_; }
    size_t drawCalls() const { return drawCalls_; }
    size_t triangles() const { return triangles_; }
    size_t clips() const { return clips_; }

private:
    size_t frames_ = 0;
    size_t drawCalls_ = 0;
    size_t triangles_ = 0;
    size_t clips_ = 0;
};

} // namespace engine
