/*
 * Lays out text in a TTF font and draws it as one textured quad. Setters that can change line
 * breaks or size run relayout(), which picks the font, breaks and measures the lines and sets the
 * content size; the others only drop the texture. draw() goes through getTexture(), which
 * rasterises as late as possible and first looks in the shared TextCache under a key built from
 * layout and style. On a miss, glyphs become alpha planes that are coloured and stacked as shadow,
 * outline and fill. Fonts are shared, so direction and script are set again before measuring and
 * before rendering.
 */
#include "engine/render/Label.h"

#include "engine/base/Log.h"
#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Larger pictures than this are refused rather than allocated.
constexpr int kMaxTextureSide = 8192;

// The string is a function-local static, so it is built on the first call whatever the order of
// static initialisation. It is returned by reference because setDefaultFontFile() assigns through
// it.
std::string& defaultFontFile()
{
    static std::string file;
    return file;
}

// Shaping state lives in the shared font, so every user sets it first.
void prepareFont(TTF_Font* font, bool rightToLeft, const char* script)
{
    // Direction and script affect the width as well as the look of a run, so layout and
    // rasterising must pass the same values or the lines will not fit their measured widths.
    TTF_SetFontDirection(font, rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, script);
}

float measureRun(TTF_Font* font, const std::string& utf8)
{
    int w = 0, h = 0;
    // TTF_SizeUTF8 returns 0 on success. An empty run or a failed measurement counts as zero
    // width, so layout goes on without an error path.
    if (utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) {
        return 0.0f;
    }
    return static_cast<float>(w);
}

// Alpha coverage of one rendered line (glyphs drawn white).
struct Coverage {
    int width = 0;
    int height = 0;
    // Packed without row padding: the pixel (x, y) is at y * width + x.
    std::vector<uint8_t> alpha;
};

// Renders in white and keeps only the alpha channel, since the colour is applied later by
// composite(). On failure the result is 0 x 0, which stamp() loops over zero times, so callers
// need no check.
Coverage renderCoverage(TTF_Font* font, const std::string& utf8)
{
    Coverage out;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        return out;
    }
    // RGBA32 names a byte order in memory, R G B A on any endianness, which is why the alpha can
    // be read at offset 3 of each pixel below. The first surface is freed straight after, whether
    // or not the conversion worked.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        return out;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, not by width * 4, because a surface may pad its rows.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) +
                          static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
        for (int x = 0; x < rgba->w; ++x) {
            out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
                row[x * 4 + 3];
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

// A single-channel image the label composes its layers on.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    Plane(int w, int h) : width(w), height(h), alpha(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}

    // Copies a line's coverage in with its top left corner at (left, top), which may be negative;
    // pixels outside the plane are clipped one by one.
    void stamp(const Coverage& c, int left, int top)
    {
        for (int y = 0; y < c.height; ++y) {
            const int py = top + y;
            if (py < 0 || py >= height) {
                continue;
            }
            for (int x = 0; x < c.width; ++x) {
                const int px = left + x;
                if (px < 0 || px >= width) {
                    continue;
                }
                uint8_t& dst =
                    alpha[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
                // Taking the larger value instead of the sum keeps overlapping lines from
                // overflowing a byte, and a later line's empty pixels from erasing an earlier
                // line.
                dst = std::max(
                    dst,
                    c.alpha[static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)]);
            }
        }
    }

    uint8_t at(int x, int y) const
    {
        // Reading outside the plane gives 0. blur() and composite() depend on this, as both sample
        // past the edges.
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0;
        }
        return alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }

    // Two box passes per axis: close enough to a gaussian for a shadow.
    void blur(int radius)
    {
        if (radius <= 0) {
            return;
        }
        // Each axis run reads alpha and writes every pixel of tmp, then the two are swapped, so a
        // run never reads its own output and stale values in tmp do no harm.
        std::vector<uint8_t> tmp(alpha.size());
        for (int pass = 0; pass < 2; ++pass) {
            for (int axis = 0; axis < 2; ++axis) {
                const int lines = axis == 0 ? height : width;
                const int length = axis == 0 ? width : height;
                for (int l = 0; l < lines; ++l) {
                    int sum = 0;
                    auto sample = [&](int i) { return axis == 0 ? at(i, l) : at(l, i); };
                    // Fills the window for pixel 0, from -radius to +radius; the part before the
                    // edge adds 0. After that the sum is only updated, so the cost per pixel does
                    // not grow with the radius.
                    for (int i = -radius; i <= radius; ++i) {
                        sum += sample(i);
                    }
                    for (int i = 0; i < length; ++i) {
                        const size_t index = axis == 0 ? static_cast<size_t>(l) * static_cast<size_t>(width) +
                                                             static_cast<size_t>(i)
                                                       : static_cast<size_t>(i) * static_cast<size_t>(width) +
                                                             static_cast<size_t>(l);
                        // The sum is at most 255 * (2 * radius + 1), so the average fits a byte.
                        // Along one axis with radius 1, 0 0 90 0 0 becomes 0 30 30 30 0 and, in
                        // the second pass, 10 20 30 20 10.
                        tmp[index] = static_cast<uint8_t>(sum / (2 * radius + 1));
                        // Slides the window one step: the sample entering on the right is added
                        // and the one leaving on the left is taken off.
                        sum += sample(i + radius + 1) - sample(i - radius);
                    }
                }
                alpha.swap(tmp);
            }
        }
    }
};

// Straight-alpha "over" of a coloured coverage onto the canvas.
void composite(std::vector<uint8_t>& rgba, const Plane& plane, int dx, int dy, const Color4B& color)
{
    const int w = plane.width;
    const int h = plane.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Reading at (x - dx, y - dy) moves the plane by (dx, dy) on the canvas, so the shadow
            // is offset without a shifted copy. The canvas must have the plane's size, as the
            // plane's width also indexes rgba.
            const uint8_t covered = plane.at(x - dx, y - dy);
            if (covered == 0 || color.a == 0) {
                continue; // most of a text's box: no float work there
            }
            const float coverage = covered / 255.0f;
            const float sa = coverage * color.a / 255.0f;
            uint8_t* p =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            const float da = p[3] / 255.0f;
            if (da <= 0 || sa >= 1) {
                // Nothing under it, or it hides what is: the blend below gives the colour itself.
                p[0] = color.r;
                p[1] = color.g;
                p[2] = color.b;
                p[3] = da <= 0 ? static_cast<uint8_t>(std::lround(sa * 255.0f)) : 255;
                continue;
            }
            // The channels are not premultiplied, so the mix is divided by the resulting alpha.
            // With sa and da both 0.5, oa is 0.75, and 200 over 100 gives (100 + 25) / 0.75,
            // rounded to 167.
            const float oa = sa + da * (1 - sa);
            auto mixChannel = [&](uint8_t src, uint8_t dst) {
                return static_cast<uint8_t>(std::lround((src * sa + dst * da * (1 - sa)) / oa));
            };
            p[0] = mixChannel(color.r, p[0]);
            p[1] = mixChannel(color.g, p[1]);
            p[2] = mixChannel(color.b, p[2]);
            p[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
        }
    }
}

// Appends a value's bytes; strings go with their length, so no two lists
// of fields run together into one key.
template <typename T> void putBytes(std::string& key, const T& value)
{
    // Copies the value's memory as it is, so the key is binary and only means something within the
    // running process.
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void putString(std::string& key, const std::string& text)
{
    // With the length in front, "ab" then "c" cannot give the same bytes as "a" then "bc".
    putBytes(key, text.size());
    key += text;
}

} // namespace

Label* Label::create()
{
    return createRef<Label>();
}

// Writes the fields directly and lays out once at the end; going through the setters would repeat
// the layout for each of them.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign)
{
    Label* label = create();
    if (label) {
        label->fontName_ = fontFile;
        label->fontSize_ = fontSize;
        label->dimensions_ = dimensions;
        label->hAlign_ = hAlign;
        label->vAlign_ = vAlign;
        label->text_ = text;
        label->relayout();
    }
    return label;
}

// No layout happens here, so hasFont_ is still false and getTexture() gives null until a setter
// runs relayout().
bool Label::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Label::setDefaultFontFile(const std::string& fontFile)
{
    // Only stores the name. Labels already laid out keep their font until their next relayout().
    defaultFontFile() = fontFile;
}

const std::string& Label::getDefaultFontFile()
{
    return defaultFontFile();
}

void Label::setString(const std::string& text)
{
    if (text == text_) {
        return;
    }
    text_ = text;
    relayout();
}

void Label::setFontName(const std::string& fontFile)
{
    // The same name is tried again while no font is open, so a label made before its font file
    // could be found can recover by setting the name once more.
    if (fontFile == fontName_ && hasFont_) {
        return;
    }
    fontName_ = fontFile;
    relayout();
}

void Label::setFontSize(float size)
{
    if (size == fontSize_) {
        return;
    }
    fontSize_ = size;
    relayout();
}

void Label::setTextColor(const Color4B& color)
{
    if (color != textColor_) {
        textColor_ = color;
        // Colour has no effect on line breaks or size, so the layout is kept and only the picture
        // goes.
        invalidateTexture();
    }
}

// Recycled rows set the same outline and shadow on every bind: only a change
// may throw the picture away.
void Label::enableOutline(const Color4B& color, int width)
{
    // The width takes part in wrapping and in the content size, so a new width needs a full
    // relayout(); a new colour only needs a new picture.
    const int clamped = std::max(0, width);
    if (clamped != outlineWidth_) {
        outlineColor_ = color;
        outlineWidth_ = clamped;
        relayout();
    } else if (color != outlineColor_) {
        outlineColor_ = color;
        invalidateTexture();
    }
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius)
{
    const int blur = std::max(0, blurRadius);
    if (shadowEnabled_ && color == shadowColor_ && offset == shadowOffset_ && blur == shadowBlur_) {
        return;
    }
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = blur;
    // The shadow is not counted in the content size, it only enlarges the canvas in
    // rasterizeAfresh(), so no layout is needed.
    invalidateTexture();
}

void Label::disableShadow()
{
    if (shadowEnabled_) {
        shadowEnabled_ = false;
        invalidateTexture();
    }
}

void Label::setAlignment(TextHAlignment hAlign)
{
    setHorizontalAlignment(hAlign);
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign)
{
    setHorizontalAlignment(hAlign);
    setVerticalAlignment(vAlign);
}

void Label::setHorizontalAlignment(TextHAlignment hAlign)
{
    if (hAlign != hAlign_) {
        hAlign_ = hAlign;
        // Alignment places finished lines inside the content box; neither the breaks nor the box
        // depend on it.
        invalidateTexture();
    }
}

void Label::setVerticalAlignment(TextVAlignment vAlign)
{
    if (vAlign != vAlign_) {
        vAlign_ = vAlign;
        invalidateTexture();
    }
}

void Label::setDimensions(float width, float height)
{
    // Negative values become 0, which relayout() reads as "take this side from the text".
    const Size size(std::max(0.0f, width), std::max(0.0f, height));
    if (size != dimensions_) {
        dimensions_ = size;
        relayout();
    }
}

void Label::setMaxLineWidth(float width)
{
    const float clamped = std::max(0.0f, width);
    if (clamped != maxLineWidth_) {
        maxLineWidth_ = clamped;
        relayout();
    }
}

float Label::getLineHeight() const
{
    return lineHeight_;
}

// Recomputes everything derived from text, font, size, outline and dimensions. Any setter that
// touches one of these must end up here, or the lines, widths and content size will disagree.
void Label::relayout()
{
    invalidateTexture();
    FontCache& cache = FontCache::getInstance();
    // SDL_ttf takes whole sizes, so 12.5 becomes 13; the minimum of 1 keeps 0.4 from turning into
    // size 0.
    pixelSize_ = std::max(1, static_cast<int>(std::lround(fontSize_)));
    const std::string& fallback = defaultFontFile();
    TTF_Font* font = fontName_.empty() ? nullptr : cache.getFont(fontName_, pixelSize_);
    // Records the name the font is really taken from. pictureKey() and rasterizeAfresh() use it
    // later, so a label on the fallback font stays on that font when drawn.
    resolvedFont_ = fontName_;
    if (!font) {
        if (!fontName_.empty()) {
            cache.reportOnce(
                fontName_,
                fallback.empty()
                    ? formatString("Label: font \"%s\" not found and no default font set", fontName_.c_str())
                    : formatString("Label: font \"%s\" not found; using \"%s\"", fontName_.c_str(),
                                   fallback.c_str()));
        }
        if (!fallback.empty()) {
            font = cache.getFont(fallback, pixelSize_);
            resolvedFont_ = fallback;
            if (!font) {
                cache.reportOnce(
                    fallback,
                    formatString("Label: default font \"%s\" not found; text stays empty", fallback.c_str()));
            }
        } else if (fontName_.empty()) {
            cache.reportOnce(std::string(), "Label: no font name and no default font set; text stays empty");
        }
    }

    lines_.clear();
    lineWidths_.clear();
    lineHeight_ = 0.0f;
    textHeight_ = 0.0f;
    float widest = 0.0f;
    // Without a font the lines stay empty and the text size 0, but fixed dimensions still set the
    // content size below.
    hasFont_ = font != nullptr;
    if (font) {
        rightToLeft_ = text::containsArabic(text_);
        prepareFont(font, rightToLeft_, text::scriptTag(text_));
        lineHeight_ = static_cast<float>(TTF_FontLineSkip(font));
        const float outline = 2.0f * static_cast<float>(outlineWidth_);
        // A fixed width wins over the maximum line width, which therefore has no effect while
        // dimensions_.width is above 0.
        float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
        if (wrap > 0) {
            // The outline takes room on both sides: width 100 with an outline of 3 leaves 94 for
            // the glyphs. The minimum of 1 keeps the result apart from 0, which is passed when no
            // wrapping is asked for.
            wrap = std::max(1.0f, wrap - outline);
        }
        for (text::Line& line : text::breakLines(
                 text_, wrap, [font](const std::string& run) { return measureRun(font, run); })) {
            widest = std::max(widest, line.width);
            lines_.push_back(std::move(line.text));
            lineWidths_.push_back(line.width);
        }
        if (!lines_.empty()) {
            widest += outline;
            // The outline is added once for the whole block, not per line: three lines of 20 with
            // an outline of 2 are 3 * 20 + 4 = 64 high.
            textHeight_ = lineHeight_ * static_cast<float>(lines_.size()) + outline;
        }
    }
    Node::setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : widest,
                              dimensions_.height > 0 ? dimensions_.height : textHeight_));
}

Texture2D* Label::getTexture()
{
    // Rasterising waits for the first request, so several setter calls in a row cost one picture
    // at most, and a label that is never drawn costs none.
    if (!texture_ && hasFont_ && !lines_.empty()) {
        rasterize();
    }
    return texture_.get();
}

// Two labels with equal keys share a picture, so any new input to rasterizeAfresh() must be added
// here too, or a label could be given a picture made with other settings.
std::string Label::pictureKey() const
{
    // Everything rasterize() reads; the font by the file its name finds now.
    std::string key;
    putString(key, FontCache::getInstance().resolve(resolvedFont_));
    putBytes(key, pixelSize_);
    putBytes(key, rightToLeft_);
    putString(key, text::scriptTag(text_));
    putBytes(key, lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        putString(key, lines_[i]);
        putBytes(key, lineWidths_[i]);
    }
    putBytes(key, getContentSize().width);
    putBytes(key, getContentSize().height);
    putBytes(key, lineHeight_);
    putBytes(key, textHeight_);
    putBytes(key, hAlign_);
    putBytes(key, vAlign_);
    putBytes(key, textColor_);
    putBytes(key, outlineWidth_);
    // The colour of an outline that is off is left out, so labels differing only in that still
    // share. The width is written first, which keeps both forms of the key distinct; the shadow
    // flag does the same below.
    if (outlineWidth_ > 0) {
        putBytes(key, outlineColor_);
    }
    putBytes(key, shadowEnabled_);
    if (shadowEnabled_) {
        putBytes(key, shadowColor_);
        putBytes(key, shadowOffset_.width);
        putBytes(key, shadowOffset_.height);
        putBytes(key, shadowBlur_);
    }
    return key;
}

void Label::rasterize()
{
    TextCache& cache = TextCache::getInstance();
    const std::string key = pictureKey();
    if (const TextCache::Picture* kept = cache.find(key)) {
        texture_ = kept->texture;
        textureRect_ = kept->rect;
        return;
    }
    rasterizeAfresh();
    // The texture stays null when nothing could be drawn, and such a result is not put in the
    // cache.
    if (texture_) {
        cache.insert(key, texture_.get(), textureRect_);
    }
}

// Works in coordinates that start at the content's top left corner with y down. The canvas covers
// minX..maxX and minY..maxY in these, so subtracting minX and minY gives canvas pixels.
void Label::rasterizeAfresh()
{
    const Size content = getContentSize();
    const int outline = outlineWidth_;
    const float innerWidth = content.width - 2.0f * static_cast<float>(outline);
    float top = 0.0f; // from the content's top edge, y down
    if (vAlign_ == TextVAlignment::Center) {
        // Goes negative when the text is taller than a fixed height: 60 in a box of 40 starts at
        // -10 centred and at -20 at the bottom, and the canvas grows to match.
        top = (content.height - textHeight_) / 2.0f;
    } else if (vAlign_ == TextVAlignment::Bottom) {
        top = content.height - textHeight_;
    }
    const int shadowDx = shadowEnabled_ ? static_cast<int>(std::lround(shadowOffset_.width)) : 0;
    // The offset is given with y up while the canvas runs down, hence the minus sign.
    const int shadowDy = shadowEnabled_ ? -static_cast<int>(std::lround(shadowOffset_.height)) : 0;
    const int blur = shadowEnabled_ ? shadowBlur_ : 0;

    // The canvas holds the text block and its shadow.
    const int textLeft = 0;
    const int textTop = static_cast<int>(std::floor(top));
    const int textW = std::max(1, static_cast<int>(std::ceil(content.width)));
    const int textH = std::max(1, static_cast<int>(std::ceil(textHeight_)));
    // Take content 100 x 20, shadow offset (3, -2) and blur 2: the shift is (3, 2), minX and minY
    // stay 0, maxX is 105 and maxY is 24, so the canvas is 105 x 24.
    const int minX = std::min(textLeft, textLeft + shadowDx - blur);
    const int minY = std::min(textTop, textTop + shadowDy - blur);
    const int maxX = std::max(textLeft + textW, textLeft + textW + shadowDx + blur);
    const int maxY = std::max(textTop + textH, textTop + textH + shadowDy + blur);
    const int width = maxX - minX;
    const int height = maxY - minY;
    if (width <= 0 || height <= 0) {
        return;
    }
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        log("Label: text \"%.20s...\" is too large to draw (%d x %d)", text_.c_str(), width, height);
        return;
    }

    TTF_Font* font = FontCache::getInstance().getFont(resolvedFont_, pixelSize_);
    if (!font) {
        return;
    }
    // Another label may have set a different direction or script on this shared font since the
    // layout.
    prepareFont(font, rightToLeft_, text::scriptTag(text_));
    TTF_Font* outlineFont =
        outline > 0 ? FontCache::getInstance().getFont(resolvedFont_, pixelSize_, outline) : nullptr;
    if (outlineFont) {
        prepareFont(outlineFont, rightToLeft_, text::scriptTag(text_));
    }
    Plane fill(width, height);
    Plane edge(width, height);
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Only the drawing is skipped. The row index still advances, so a blank line keeps its
        // height.
        if (lines_[i].empty()) {
            continue;
        }
        float x = static_cast<float>(outline);
        // With content width 100, outline 2 and a line of 60, spare is 96 - 60 = 36: x becomes 20
        // when centred and 38 when right aligned.
        const float spare = innerWidth - lineWidths_[i];
        if (hAlign_ == TextHAlignment::Center) {
            x += spare / 2.0f;
        } else if (hAlign_ == TextHAlignment::Right) {
            x += spare;
        }
        const int left = static_cast<int>(std::lround(x)) - minX;
        const int lineTop =
            static_cast<int>(std::lround(top + lineHeight_ * static_cast<float>(i))) + outline - minY;
        const std::string shaped = rightToLeft_ ? text::reverseLeftToRightRuns(lines_[i]) : lines_[i];
        fill.stamp(renderCoverage(font, shaped), left, lineTop);
        if (outlineFont) {
            // The outlined glyphs reach further out by the outline width on each side, so they
            // start that much further left and up to stay centred on the fill.
            edge.stamp(renderCoverage(outlineFont, shaped), left - outline, lineTop - outline);
        }
    }

    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (shadowEnabled_) {
        // A copy, because the blur below must not soften the edge or fill planes that are drawn
        // sharp afterwards.
        Plane shadow = outlineFont ? edge : fill;
        if (outlineFont) {
            for (size_t i = 0; i < shadow.alpha.size(); ++i) {
                // Joins outline and fill so that the shadow has the shape of the whole visible
                // text.
                shadow.alpha[i] = std::max(shadow.alpha[i], fill.alpha[i]);
            }
        }
        shadow.blur(blur);
        composite(rgba, shadow, shadowDx, shadowDy, shadowColor_);
    }
    if (outlineFont) {
        composite(rgba, edge, 0, 0, outlineColor_);
    }
    // Layers go from back to front: shadow, outline, then fill. The fill comes last because it
    // must cover the inner part of the outline.
    composite(rgba, fill, 0, 0, textColor_);

    texture_ = Texture2D::createFromPixels(width, height, std::move(rgba));
    // Canvas y runs down from the content's top; the node's y runs up.
    textureRect_ = Rect(static_cast<float>(minX), content.height - static_cast<float>(maxY),
                        static_cast<float>(width), static_cast<float>(height));
}

void Label::draw(Renderer& renderer, const AffineTransform& transform)
{
    if (getDisplayedOpacity() == 0) {
        return;
    }
    // May rasterise here, and that also sets textureRect_, so the rectangle must be read after
    // this call.
    Texture2D* texture = getTexture();
    if (!texture) {
        return;
    }
    const Color3B& c = getDisplayedColor();
    const Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
    const Rect& r = textureRect_;
    // The node's y runs up but pixel row 0 is the top of the text, so the lower corners take
    // texture v = 1. The vertex colour carries only the node's tint and opacity, as the text
    // colour is already in the pixels.
    Vertex quad[4] = {
        {transform.apply(Vec2(r.getMinX(), r.getMinY())), color, Vec2(0, 1)},
        {transform.apply(Vec2(r.getMaxX(), r.getMinY())), color, Vec2(1, 1)},
        {transform.apply(Vec2(r.getMinX(), r.getMaxY())), color, Vec2(0, 0)},
        {transform.apply(Vec2(r.getMaxX(), r.getMaxY())), color, Vec2(1, 0)},
    };
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    renderer.drawTriangles(texture, quad, 4, indices, 6, BlendMode::Alpha);
}

} // namespace engine
