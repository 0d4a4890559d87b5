#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/ui/TextureResType.h"
#include "engine/ui/Widget.h"

namespace engine {

// A picture widget: a sprite frame or an image file, drawn whole or as a
// nine-patch with cap insets. It takes the picture's size until a size is
// set, which then stays when the picture changes.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool init() override;

    // A missing picture logs a line and leaves the image empty.
    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getTextureName() const { return textureName_; }
    TextureResType getTextureType() const { return textureType_; }
    bool hasPicture() const { return !renderer_->isEmpty(); }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return renderer_->isScale9Enabled(); }
    void setCapInsets(const Rect& capInsets) { renderer_->setCapInsets(capInsets); }
    const Rect& getCapInsets() const { return renderer_->getCapInsets(); }

    void setContentSize(const Size& size) override;
    Size getVirtualRendererSize() const override;
    Scale9Sprite* getVirtualRenderer() const { return renderer_.get(); }

protected:
    void onSizeChanged() override;
    void visitRenderers(Renderer& renderer, const AffineTransform& transform) override;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;

private:
    RefPtr<Scale9Sprite> renderer_;
    std::string textureName_;
    TextureResType textureType_ = TextureResType::LOCAL;
    Size pictureSize_;
};

} // namespace engine
