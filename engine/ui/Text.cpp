/*
 * Wraps one label and passes text, font and effect settings on to it. Changes that can alter the
 * text's extent go through textChanged, which refits the widget. ignoreSize_ decides which way
 * size flows: while set, the widget follows the label; once cleared, onSizeChanged pushes the
 * widget's size into the label. The setters use label_ unchecked, so init must have succeeded
 * first.
 */
#include "engine/ui/Text.h"

namespace engine {

Text* Text::create()
{
    return createRef<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize)
{
    Text* widget = create();
    if (widget) {
        widget->setFontName(fontName);
        widget->setFontSize(fontSize);
        widget->setString(text);
    }
    return widget;
}

bool Text::init()
{
    if (!Widget::init()) {
        return false;
    }
    label_ = Label::create();
    if (!label_) {
        return false;
    }
    label_->setAnchorPoint(Vec2(0.0f, 0.0f));
    // Start by following the text; setContentSize ends this.
    ignoreSize_ = true;
    textChanged();
    return true;
}

void Text::setString(const std::string& text)
{
    label_->setString(text);
    textChanged();
}

const std::string& Text::getString() const
{
    return label_->getString();
}

void Text::setFontName(const std::string& fontName)
{
    label_->setFontName(fontName);
    textChanged();
}

const std::string& Text::getFontName() const
{
    return label_->getFontName();
}

void Text::setFontSize(float size)
{
    label_->setFontSize(size);
    textChanged();
}

float Text::getFontSize() const
{
    return label_->getFontSize();
}

// Colour does not affect the extent, so no refit follows.
void Text::setTextColor(const Color4B& color)
{
    label_->setTextColor(color);
}

const Color4B& Text::getTextColor() const
{
    return label_->getTextColor();
}

void Text::enableOutline(const Color4B& color, int width)
{
    label_->enableOutline(color, width);
    textChanged();
}

void Text::enableShadow(const Color4B& color, const Size& offset, int blurRadius)
{
    label_->enableShadow(color, offset, blurRadius);
}

void Text::disableEffect()
{
    // A width of 0 switches the outline off while its colour is kept.
    label_->enableOutline(label_->getOutlineColor(), 0);
    label_->disableShadow();
    textChanged();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    label_->setHorizontalAlignment(alignment);
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    label_->setVerticalAlignment(alignment);
}

TextHAlignment Text::getTextHorizontalAlignment() const
{
    return label_->getHorizontalAlignment();
}

TextVAlignment Text::getTextVerticalAlignment() const
{
    return label_->getVerticalAlignment();
}

// Fixes the label's area but, unlike setContentSize, leaves ignoreSize_ as it is.
void Text::setTextAreaSize(const Size& size)
{
    label_->setDimensions(size.width, size.height);
    textChanged();
}

const Size& Text::getTextAreaSize() const
{
    return label_->getDimensions();
}

void Text::setContentSize(const Size& size)
{
    // Cleared before the base call, because onSizeChanged hands the new size to the label only
    // when this is false.
    ignoreSize_ = false;
    Widget::setContentSize(size);
}

void Text::ignoreContentAdaptWithSize(bool ignore)
{
    if (ignore) {
        // Drops any fixed area first, so that the label measures its bare text again.
        label_->setDimensions(0.0f, 0.0f);
    }
    Widget::ignoreContentAdaptWithSize(ignore);
}

Size Text::getVirtualRendererSize() const
{
    // Widget::init runs before the label is created, so a size request at that point gets an empty
    // size.
    return label_ ? label_->getContentSize() : Size();
}

void Text::textChanged()
{
    updateContentSizeFromRenderer();
}

void Text::onSizeChanged()
{
    // While the widget follows the text, its size must not go back to the label: that would pin
    // the label to its present extent, and longer text would wrap instead of widening it.
    if (label_ && !ignoreSize_ && label_->getDimensions() != getContentSize()) {
        label_->setDimensions(getContentSize().width, getContentSize().height);
    }
}

void Text::visitRenderers(Renderer& renderer, const AffineTransform& transform)
{
    // Synced on each draw, so colour changes on the widget need no notice to the label.
    syncRendererColor(label_.get());
    label_->visit(renderer, transform);
}

Widget* Text::createCloneInstance() const
{
    return Text::create();
}

void Text::copySpecialProperties(const Widget* source)
{
    const auto* text = dynamic_cast<const Text*>(source);
    if (!text) {
        return;
    }
    // Writes to the label directly instead of using the setters, so the widget is refitted once at
    // the end rather than after each property.
    const Label* from = text->label_.get();
    label_->setFontName(from->getFontName());
    label_->setFontSize(from->getFontSize());
    label_->setTextColor(from->getTextColor());
    label_->enableOutline(from->getOutlineColor(), from->getOutlineWidth());
    label_->setAlignment(from->getHorizontalAlignment(), from->getVerticalAlignment());
    label_->setDimensions(from->getDimensions().width, from->getDimensions().height);
    label_->setString(from->getString());
    updateContentSizeFromRenderer();
}

} // namespace engine
