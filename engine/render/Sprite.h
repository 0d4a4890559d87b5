#pragma once

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

#include <string>

namespace engine {

// Draws one sprite frame (or a whole texture). A missing frame or file
// gives an empty sprite and a log line, never a null.
class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    bool init() override;

    // Frame by name from the sprite-frame cache.
    void setSpriteFrame(const std::string& frameName);
    virtual void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Texture by file (through the texture cache, reloaded when dropped) or object.
    void setTexture(const std::string& filename);
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    bool isEmpty() const { return !frame_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // The four corners (bottom-left, bottom-right, top-left, top-right) of
    // a frame drawn over `rect` in node space, with texture coordinates.
    static void frameQuad(const SpriteFrame& frame, const Rect& rect, bool flipX, bool flipY, Vertex out[4]);

protected:
    // The vertex colour from the displayed colour and opacity.
    Color4B displayedColor4B() const;

private:
    RefPtr<SpriteFrame> frame_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

} // namespace engine
