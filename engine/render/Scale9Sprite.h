#pragma once

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

#include <string>
#include <vector>

namespace engine {

// A nine-patch: the frame's corners keep their size, its edges stretch
// along one axis and its middle along both. The cap insets are the middle
// rectangle (x, y, width, height) in frame pixels, measured from the
// frame's top-left with y down as in the image (of a trimmed frame: its
// stored rectangle, so nine-patch frames are best left untrimmed); the borders are what lies
// around it. Zero-width columns or rows are left out, so empty insets draw
// one stretched quad. A size smaller than the two borders shrinks the
// borders in proportion. Once a frame has given the node its size, later
// frames keep it: only setContentSize / setPreferredSize change it.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName,
                                                   const Rect& capInsets = Rect());
    bool init() override;

    // A missing frame or file logs a line and leaves the node empty (it draws nothing).
    void setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    bool isEmpty() const { return !frame_; }

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    // Off: the frame is stretched whole over the content size, as a sprite.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    // Quads drawn, in node space (4 vertices each: bottom-left,
    // bottom-right, top-left, top-right), rebuilt only after a change.
    const std::vector<Vertex>& getLocalQuads() const;
    size_t getQuadCount() const { return getLocalQuads().size() / 4; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    void rebuildQuads() const;

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    bool scale9Enabled_ = true;
    bool sizeFromFrame_ = true; // until a frame or a caller has set the size
    BlendMode blend_ = BlendMode::Alpha;
    mutable std::vector<Vertex> quads_;
    mutable std::vector<uint16_t> indices_;
    mutable std::vector<Vertex> transformed_;
    mutable bool dirty_ = true;
};

} // namespace engine
