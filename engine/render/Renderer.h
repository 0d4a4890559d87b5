#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <cstddef>

namespace engine {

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
};

class NullRenderer : public Renderer {
public:
    void beginFrame(const Size&) override { ++frames_; }
    void endFrame() override {}
    void drawSolidRect(const AffineTransform&, const Rect&, const Color4B&) override { ++drawCalls_; }

    size_t frames() const { return frames_; }
    size_t drawCalls() const { return drawCalls_; }

private:
    size_t frames_ = 0;
    size_t drawCalls_ = 0;
};

} // namespace engine
