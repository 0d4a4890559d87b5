#pragma once

#include "engine/base/Color.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Widget.h"

namespace engine {

// A panel: a rectangle that may fill itself with a colour, clip its
// children to its rect and take touches like any widget. Dialogs use a
// full-screen touch-enabled one ("shelterLayer") that swallows every touch
// so nothing behind the dialog reacts.
class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };
    enum class ClippingType { STENCIL, SCISSOR };

    static Layout* create();
    bool init() override;

    void setBackGroundColorType(BackGroundColorType type) { colorType_ = type; }
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color3B& color) { color_ = color; }
    // Gradient from the first colour (bottom) to the second (top).
    void setBackGroundColor(const Color3B& start, const Color3B& end);
    const Color3B& getBackGroundColor() const { return color_; }
    const Color3B& getBackGroundEndColor() const { return endColor_; }
    void setBackGroundColorOpacity(uint8_t opacity) { colorOpacity_ = opacity; }
    uint8_t getBackGroundColorOpacity() const { return colorOpacity_; }

    // Clipping limits both drawing and touches of the children to the rect.
    virtual void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    void setClippingType(ClippingType type) { clippingType_ = type; }
    ClippingType getClippingType() const { return clippingType_; }

    // A clipping panel hands its whole picture to the renderer as one
    // clipped draw with its rect as the mask.
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

protected:
    void visitRenderers(Renderer& renderer, const AffineTransform& transform) override;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;

private:
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color3B color_;
    Color3B endColor_;
    uint8_t colorOpacity_ = 255;
    bool clipping_ = false;
    ClippingType clippingType_ = ClippingType::STENCIL;
    ClipCommand clip_;
};

} // namespace engine
