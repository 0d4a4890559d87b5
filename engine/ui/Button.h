#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/ui/TextureResType.h"
#include "engine/ui/Widget.h"

#include <string>

namespace engine {

// A touch-enabled widget with a picture per state (normal, pressed,
// disabled; a missing pressed or disabled picture shows the normal one)
// and an optional title. It takes the normal picture's size until a size
// is set; with nine-patch off a set size stretches the pictures whole.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getNormalTextureName() const { return names_[0]; }
    const std::string& getPressedTextureName() const { return names_[1]; }
    const std::string& getDisabledTextureName() const { return names_[2]; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }

    // Zooming the pictures while pressed; off unless asked for.
    void setPressedActionEnabled(bool enabled) { zoomOnPress_ = enabled; }
    bool isPressedActionEnabled() const { return zoomOnPress_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    Label* getTitleRenderer() const { return title_.get(); }

    // The picture of the state shown now (null without one).
    Scale9Sprite* getShownRenderer() const;

    void setContentSize(const Size& size) override;
    Size getVirtualRendererSize() const override;

protected:
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void visitRenderers(Renderer& renderer, const AffineTransform& transform) override;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;

private:
    enum State { kNormal = 0, kPressed = 1, kDisabled = 2 };
    void loadState(State state, const std::string& name, TextureResType type);
    void showState(State state);

    RefPtr<Scale9Sprite> renderers_[3];
    std::string names_[3];
    TextureResType types_[3] = {TextureResType::LOCAL, TextureResType::LOCAL, TextureResType::LOCAL};
    State shown_ = kNormal;
    RefPtr<Label> title_;
    bool scale9_ = false;
    Rect capInsets_;
    bool zoomOnPress_ = false;
    float zoomScale_ = 0.1f;
};

} // namespace engine
