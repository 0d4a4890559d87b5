/*
 * Draws an optional plain or gradient background and can clip itself and its children to its
 * rectangle. Without clipping, drawing follows the normal widget path. With clipping, that same
 * path runs against a recorder, and the recorded list goes to the real renderer together with a
 * mask as one command. The command object lives in the panel so that its lists keep their storage
 * between frames.
 */
#include "engine/ui/Layout.h"

#include "engine/render/RecordingRenderer.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <utility>

namespace engine {

Layout* Layout::create()
{
    return createRef<Layout>();
}

bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    // Puts the panel's position at its bottom-left corner.
    setAnchorPoint(Vec2(0.0f, 0.0f));
    // The panel has no picture to take a size from, so the size set on it must count.
    ignoreContentAdaptWithSize(false);
    return true;
}

void Layout::setBackGroundColor(const Color3B& start, const Color3B& end)
{
    color_ = start;
    endColor_ = end;
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform)
{
    if (!clipping_ || !isVisible()) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    // The mask is recorded here directly and needs the panel's own transform included, while
    // Widget::visit below takes the parent's, as in the unclipped path.
    const AffineTransform transform = parentTransform.concat(getNodeToParentTransform());
    // Record into last frame's lists to keep their storage.
    RecordingRenderer recorder;
    // The recorder borrows the old mask list, clears and refills it, and the second swap hands it
    // back. The content list then goes through the same steps, so the two recordings never mix.
    std::swap(recorder.list(), clip_.stencil);
    recorder.clear();
    const Size& size = getContentSize();
    recorder.drawSolidRect(transform, Rect(0, 0, size.width, size.height), Color4B::white());
    std::swap(recorder.list(), clip_.stencil);

    std::swap(recorder.list(), clip_.content);
    recorder.clear();
    // Passing the recorder instead of the real renderer captures the background and the children
    // alike.
    Widget::visit(recorder, parentTransform);
    std::swap(recorder.list(), clip_.content);

    clip_.alphaThreshold = 0.0f;
    clip_.inverted = false;
    clip_.owner = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
    // A panel that recorded nothing sends no command, even though its mask was built.
    if (!clip_.content.empty()) {
        renderer.drawClipped(clip_);
    }
}

void Layout::visitRenderers(Renderer& renderer, const AffineTransform& transform)
{
    if (colorType_ == BackGroundColorType::NONE) {
        return;
    }
    const Size& size = getContentSize();
    // Combines the background's opacity with the widget's, rounding down: 128 and 128 give 128 x
    // 128 / 255 = 64.
    const auto alpha = static_cast<uint8_t>(colorOpacity_ * getDisplayedOpacity() / 255);
    // Multiplies each channel by the widget's displayed colour, so 200 under a tint of 100 becomes
    // 78.
    auto tint = [this](const Color3B& c) {
        const Color3B& d = getDisplayedColor();
        return Color3B(static_cast<uint8_t>(c.r * d.r / 255), static_cast<uint8_t>(c.g * d.g / 255),
                       static_cast<uint8_t>(c.b * d.b / 255));
    };
    if (colorType_ == BackGroundColorType::SOLID) {
        renderer.drawSolidRect(transform, Rect(0, 0, size.width, size.height), Color4B(tint(color_), alpha));
        return;
    }
    // A gradient as two triangles with the colours at the bottom and top edges.
    const Color4B bottom(tint(color_), alpha);
    const Color4B top(tint(endColor_), alpha);
    // Corner order is bottom left, bottom right, top left, top right; the indices and the two
    // colours depend on it.
    Vertex v[4] = {
        {transform.apply(Vec2(0, 0)), bottom, Vec2()},
        {transform.apply(Vec2(size.width, 0)), bottom, Vec2()},
        {transform.apply(Vec2(0, size.height)), top, Vec2()},
        {transform.apply(Vec2(size.width, size.height)), top, Vec2()},
    };
    // The two triangles share the edge between corners 1 and 2 and wind the same way.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    renderer.drawTriangles(nullptr, v, 4, indices, 6, BlendMode::Alpha);
}

Widget* Layout::createCloneInstance() const
{
    return Layout::create();
}

void Layout::copySpecialProperties(const Widget* source)
{
    if (const auto* layout = dynamic_cast<const Layout*>(source)) {
        colorType_ = layout->colorType_;
        color_ = layout->color_;
        endColor_ = layout->endColor_;
        colorOpacity_ = layout->colorOpacity_;
        clipping_ = layout->clipping_;
        clippingType_ = layout->clippingType_;
    }
}

} // namespace engine
