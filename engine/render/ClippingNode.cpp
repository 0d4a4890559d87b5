/*
 * Draws children through a mask by recording first: each visit fills one list from the stencil and
 * one from the node with its children, then hands both to the renderer as a single clip. The lists
 * stay in the node and are reused by the next visit. The stencil is not a child, so its enter,
 * exit and cleanup calls are forwarded here by hand.
 */
#include "engine/render/ClippingNode.h"

#include "engine/render/RecordingRenderer.h"

#include <algorithm>
#include <utility>

namespace engine {

ClippingNode* ClippingNode::create()
{
    return createRef<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    return createRef<ClippingNode>(stencil);
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    if (!Node::init()) {
        return false;
    }
    clip_.owner = reinterpret_cast<uintptr_t>(this);
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil_.get() == stencil) {
        return;
    }
    // A swap on a running node has to pair the calls itself: the old stencil exits while it is
    // still held, and the new one enters at once, since this node's own onEnter has already run.
    if (stencil_ && isRunning()) {
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
    }
}

void ClippingNode::setAlphaThreshold(float threshold)
{
    alphaThreshold_ = std::clamp(threshold, 0.0f, 1.0f);
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (stencil_) {
        stencil_->onEnter();
    }
}

void ClippingNode::onExit()
{
    if (stencil_) {
        stencil_->onExit();
    }
    Node::onExit();
}

void ClippingNode::cleanup()
{
    if (stencil_) {
        stencil_->cleanup();
    }
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform)
{
    if (!isVisible()) {
        return;
    }
    const AffineTransform transform = parentTransform.concat(getNodeToParentTransform());

    // Record into the lists of the last frame to keep their storage.
    RecordingRenderer recorder;
    std::swap(recorder.list(), clip_.stencil);
    recorder.clear();
    if (stencil_) {
        stencil_->visit(recorder, transform);
    }
    std::swap(recorder.list(), clip_.stencil);

    // The recorder has its own empty list back by now, so it can serve a second time for the
    // content.
    std::swap(recorder.list(), clip_.content);
    recorder.clear();
    sortAllChildren();
    const std::vector<Node*>& children = getChildren();
    size_t i = 0;
    // Children with a negative z order go beneath the node's own drawing, the rest above it. Both
    // loops share the index, which works only because the children were sorted first.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        children[i]->visit(recorder, transform);
    }
    draw(recorder, transform);
    for (; i < children.size(); ++i) {
        children[i]->visit(recorder, transform);
    }
    std::swap(recorder.list(), clip_.content);

    clip_.alphaThreshold = alphaThreshold_;
    clip_.inverted = inverted_;
    // With no content there is nothing to mask, so no clip is issued even if the stencil recorded
    // something.
    if (!clip_.content.empty()) {
        renderer.drawClipped(clip_);
    }
}

} // namespace engine
