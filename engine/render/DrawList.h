#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// One recorded renderer call. Triangles index the list's shared vertex and
// index arrays; their indices count from `firstVertex`.
struct DrawCommand {
    enum class Kind { SolidRect, Triangles, Clip };
    Kind kind = Kind::Triangles;

    // SolidRect
    AffineTransform transform;
    Rect rect;
    Color4B color;

    // Triangles: the texture stays alive while the list holds it, so a
    // backend's cache keyed by the pointer stays valid.
    RefPtr<Texture2D> texture;
    uint64_t textureVersion = 0;
    BlendMode blend = BlendMode::Alpha;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;

    // Clip
    std::shared_ptr<const ClipCommand> clip;
};

// What a subtree drew, in design space, kept so it can be drawn again
// elsewhere (into an offscreen image) and compared with a later frame.
// The fingerprint covers every command, vertex, texture and texture
// version, so an unchanged fingerprint means an unchanged picture.
class DrawList {
public:
    void clear();
    bool empty() const { return commands_.empty(); }

    void addSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color);
    void addTriangles(const Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                      const uint16_t* indices, size_t indexCount, BlendMode blend);
    void addClip(const ClipCommand& clip);

    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint16_t>& indices() const { return indices_; }
    size_t triangleCount() const;

    uint64_t fingerprint() const { return hash_; }
    // Design-space box around everything drawn; empty for an empty list.
    Rect bounds() const;

    // Issues the recorded calls, in order, to another renderer.
    void replay(Renderer& renderer) const;

private:
    void mix(const void* data, size_t length);

    std::vector<DrawCommand> commands_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    uint64_t hash_ = 1469598103934665603ull;
    bool hasBounds_ = false;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// A clipped draw: `content` shows only where the stencil's alpha is above
// `alphaThreshold` (0..1; 0 lets every pixel the stencil covers with any
// alpha through), or only where it is not when `inverted`. Both lists are
// in design space. `owner` names the clipping node across frames.
struct ClipCommand {
    DrawList stencil;
    DrawList content;
    float alphaThreshold = 0.0f;
    bool inverted = false;
    uint64_t owner = 0;

    uint64_t fingerprint() const;
    // Where the result can show: the content's box, cut to the stencil's
    // box unless inverted.
    Rect bounds() const;
    // True, with the design-space rectangle, when the mask is a plain
    // rectangle: one axis-aligned filled rect that passes the threshold and
    // is not inverted. A backend may then clip with a clip rectangle.
    bool isRectangular(Rect& designRect) const;
};

} // namespace engine
