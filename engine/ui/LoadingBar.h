#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/ui/TextureResType.h"
#include "engine/ui/Widget.h"

namespace engine {

// A linear progress bar: the picture shows from one end up to the percent.
// Percents outside 0..100 show as the nearer end.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT }; // the end the bar grows from

    static LoadingBar* create();
    static LoadingBar* create(const std::string& name, TextureResType type = TextureResType::LOCAL,
                              float percent = 0.0f);
    bool init() override;

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getTextureName() const { return textureName_; }
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }

    void setContentSize(const Size& size) override;
    Size getVirtualRendererSize() const override;
    // The drawn part of the bar.
    Scale9Sprite* getVirtualRenderer() const { return renderer_.get(); }

protected:
    void onSizeChanged() override;
    void visitRenderers(Renderer& renderer, const AffineTransform& transform) override;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;

private:
    void updateBar();

    RefPtr<Scale9Sprite> renderer_;
    RefPtr<SpriteFrame> frame_;
    std::string textureName_;
    TextureResType textureType_ = TextureResType::LOCAL;
    float percent_ = 100.0f;
    Direction direction_ = Direction::LEFT;
    bool scale9_ = false;
    Rect capInsets_;
};

} // namespace engine
