#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Label.h"
#include "engine/ui/Widget.h"

#include <string>

namespace engine {

// A text widget over a TTF label. Its content size follows the text the
// moment the string, font or size changes; once given a size (or a text
// area) it keeps that size and lays the text out inside it.
class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;

    virtual void setString(const std::string& text);
    const std::string& getString() const;
    // The TTF file, through the search paths.
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    void enableOutline(const Color4B& color, int width);
    void enableShadow(const Color4B& color, const Size& offset, int blurRadius = 0);
    void disableEffect();
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    TextVAlignment getTextVerticalAlignment() const;
    // A fixed area: a width above 0 wraps at it, a height above 0 fixes the
    // height; (0, 0) sizes the text to its content again.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;

    // An explicit size turns adaptation to the text off.
    void setContentSize(const Size& size) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    Label* getVirtualRenderer() const { return label_.get(); }

protected:
    void onSizeChanged() override;
    void visitRenderers(Renderer& renderer, const AffineTransform& transform) override;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;

private:
    void textChanged();

    RefPtr<Label> label_;
};

} // namespace engine
