#pragma once

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/DrawList.h"

namespace engine {

// Shows its children only where the stencil node's alpha is above the
// threshold (or, inverted, only where it is not). The stencil is laid out
// in the clipping node's own space like a child, but never drawn and never
// on the node's child list; it keeps its own opacity, so a fade cascading
// through the clipping node fades the children, not the mask. Each visit
// records the stencil and the children into one ClipCommand and hands it to
// Renderer::drawClipped; its fingerprint tells the backend whether the
// masked picture changed since the last frame.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    // 0..1 (clamped): stencil pixels with alpha above it let children through.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    // What the last visit handed to the renderer.
    const ClipCommand& getLastClip() const { return clip_; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 0.0f;
    bool inverted_ = false;
    ClipCommand clip_;
};

} // namespace engine
