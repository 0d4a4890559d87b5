#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

// Records every call into a DrawList instead of drawing: clipping nodes
// record their stencil and children with it, and tests read what a node drew.
class RecordingRenderer : public Renderer {
public:
    void beginFrame(const Size&) override { list_.clear(); }
    void endFrame() override {}
    void drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color) override
    {
        list_.addSolidRect(transform, rect, color);
    }
    void drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendMode blend) override
    {
        list_.addTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
    }
    void drawClipped(const ClipCommand& clip) override { list_.addClip(clip); }

    const DrawList& list() const { return list_; }
    DrawList& list() { return list_; }
    void clear() { list_.clear(); }

private:
    DrawList list_;
};

} // namespace engine
