#pragma once

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Texture2D.h"

#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Text in a TTF font (SDL_ttf). Its content size is laid out the moment the
// text, font, size, outline or dimensions change, also headless. Lines
// break at spaces and explicit newlines, between CJK characters, and
// inside a word that alone is wider than the line. Arabic text is shaped
// right to left. A missing font logs once and falls back to the default
// font file; without any font the label measures and draws nothing.
class Label : public Node {
public:
    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    bool init() override;

    // Used when a label's own font file is missing or empty.
    static void setDefaultFontFile(const std::string& fontFile);
    static const std::string& getDefaultFontFile();

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // The font file, looked up through the search paths.
    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }

    // The glyphs' own colour, alpha included; the node colour tints on top.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // A width of 0 turns the outline off.
    void enableOutline(const Color4B& color, int width);
    const Color4B& getOutlineColor() const { return outlineColor_; }
    int getOutlineWidth() const { return outlineWidth_; }
    // Offset in design pixels (y up); blur radius in pixels, 0 for a sharp shadow.
    void enableShadow(const Color4B& color, const Size& offset, int blurRadius = 0);
    void disableShadow();
    bool isShadowEnabled() const { return shadowEnabled_; }

    void setAlignment(TextHAlignment hAlign);
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    void setHorizontalAlignment(TextHAlignment hAlign);
    void setVerticalAlignment(TextVAlignment vAlign);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // A fixed text area: a width above 0 wraps lines at it and is the
    // content width; a height above 0 is the content height. (0, 0) sizes
    // the label to its text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    // Fixed width, height following the text.
    void setWidth(float width) { setDimensions(width, 0.0f); }
    // Wraps at this width but stays as narrow as the widest line (0: off).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    float getLineHeight() const;
    int getStringNumLines() const { return static_cast<int>(lines_.size()); }
    // The laid-out lines (UTF-8) and their widths, for tests and the backend.
    const std::vector<std::string>& getLines() const { return lines_; }
    const std::vector<float>& getLineWidths() const { return lineWidths_; }
    // Whether a font could be opened (own or default).
    bool hasFont() const { return hasFont_; }

    // The rasterised text (glyphs, outline and shadow), made on first use
    // after a change and kept until the next one; null when nothing shows.
    // Labels showing the same text alike share one picture (TextCache), so
    // it must not be changed in place.
    Texture2D* getTexture();

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    void relayout();
    void invalidateTexture()
    {
        texture_.reset();
        textureRect_ = Rect();
    }
    // Uses the shared text cache's picture when one fits, else draws one.
    void rasterize();
    void rasterizeAfresh();
    std::string pictureKey() const;

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12.0f;
    Color4B textColor_ = Color4B::white();
    Color4B outlineColor_ = Color4B::black();
    int outlineWidth_ = 0;
    bool shadowEnabled_ = false;
    Color4B shadowColor_ = Color4B(0, 0, 0, 128);
    Size shadowOffset_;
    int shadowBlur_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;

    // The font is fetched from the shared cache on use, never kept, so
    // clearing the cache leaves no label holding a closed font.
    bool hasFont_ = false;
    std::string resolvedFont_;
    int pixelSize_ = 0;
    bool rightToLeft_ = false;
    std::vector<std::string> lines_;
    std::vector<float> lineWidths_;
    float lineHeight_ = 0.0f;
    float textHeight_ = 0.0f;

    RefPtr<Texture2D> texture_;
    Rect textureRect_; // where the texture is drawn, node space
};

} // namespace engine
