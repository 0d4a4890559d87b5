/*
 * Sets the text, font and size of labels for the current language and fits them to a width. The
 * SetLanguageText overloads translate first through translateInto, the NoChangeStr ones go
 * straight to showInLanguage, and both paths share the design size stored on the label.
 * SetTextLimitWidth stands apart: it shortens the text instead of squeezing it and leaves the font
 * alone.
 */
#include "ui/LanguageText.h"

#include "engine/render/Label.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"

namespace {

constexpr const char* kDesignFontSize = "designFontSize";

// Text widgets and plain labels share the steps; this adapts the two.
template <typename LabelType> void showInLanguage(LabelType* label, const std::string& text, float maxWidth)
{
    if (!label) {
        return;
    }
    const LanguageStruct& language = Manager::getLanguageStruct();
    // The size is saved only once, before any scaling. With a design size of 30 and a scale of 0.8
    // each call gives 24; scaling the current size would give 24, then 19.2.
    if (!label->hasUserValue(kDesignFontSize)) {
        label->setUserValue(kDesignFontSize, label->getFontSize());
    }
    if (!language.fontName.empty()) {
        label->setFontName(language.fontName);
    }
    const float scale = language.fontScale > 0.0f ? language.fontScale : 1.0f;
    label->setFontSize(label->getUserValue(kDesignFontSize) * scale);
    if (!text.empty()) {
        label->setString(text);
    }
    const float width = label->getContentSize().width;
    // The width is measured after font and text are set. A label 200 wide with a limit of 150 gets
    // a horizontal scale of 0.75.
    if (maxWidth >= 0.0f && width > maxWidth && width > 0.0f) {
        label->setScaleX(maxWidth / width);
    }
}

template <typename LabelType> void translateInto(LabelType* label, std::string key, float maxWidth)
{
    if (!label) {
        return;
    }
    if (key.empty()) {
        key = label->getString();
    }
    showInLanguage(label, Manager::getLanguageText(key, {}), maxWidth);
}

} // namespace

void SetLanguageText(engine::Text* label, std::string key, float maxWidth)
{
    translateInto(label, key, maxWidth);
}

void SetLanguageText(engine::Label* label, std::string key, float maxWidth)
{
    translateInto(label, key, maxWidth);
}

void SetLanguageTextNoChangeStr(engine::Text* label, std::string text, float maxWidth)
{
    showInLanguage(label, text, maxWidth);
}

void SetLanguageTextNoChangeStr(engine::Label* label, std::string text, float maxWidth)
{
    showInLanguage(label, text, maxWidth);
}

void SetTextLimitWidth(engine::Text* label, std::string text, float maxWidth)
{
    if (!label) {
        return;
    }
    // Two neighbouring bytes with the high bit set mark a multi-byte character, as in UTF-8. Such
    // text is not shortened, because pop_back drops one byte and could cut a character in half.
    bool multiByte = false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0x80) &&
            (static_cast<unsigned char>(text[i + 1]) & 0x80)) {
            multiByte = true;
            break;
        }
    }
    // Measure the text at its natural size, shorten it, then fix the area.
    label->setTextAreaSize(engine::Size());
    label->ignoreContentAdaptWithSize(true);
    label->setString(text);
    while (!multiByte && !text.empty() && label->getContentSize().width > maxWidth) {
        text.pop_back();
        label->setString(text);
    }
    const float height = label->getContentSize().height;
    label->setTextAreaSize(engine::Size(maxWidth > 0.0f ? maxWidth : 0.0f, height));
    label->setContentSize(engine::Size(maxWidth > 0.0f ? maxWidth : label->getContentSize().width, height));
}
