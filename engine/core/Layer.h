#pragma once

#include "engine/base/Color.h"
#include "engine/core/Node.h"

namespace engine {

// A full-screen node that screens and dialogs derive from.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

// A layer filled with one colour (opacity from the colour's alpha).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool init(const Color4B& color);
    virtual bool init(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const AffineTransform& transform) override;
};

} // namespace engine
