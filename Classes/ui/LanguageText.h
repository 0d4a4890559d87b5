#pragma once

#include <string>

namespace engine {
class Label;
class Text;
} // namespace engine

// Put language-dependent text into labels. A maxWidth below 0 means no
// limit; a label wider than maxWidth is squeezed horizontally.
//
// The language's font scale applies to the label's design size (its size
// when a text helper first met it), so a label keeps its size however
// often its text changes.

// Translates `key` (empty: the label's own text) and shows it in the
// current language's font.
void SetLanguageText(engine::Text* label, std::string key, float maxWidth);
void SetLanguageText(engine::Label* label, std::string key, float maxWidth);

// Shows `text` unchanged (empty: keeps the label's text) in the current
// language's font.
void SetLanguageTextNoChangeStr(engine::Text* label, std::string text, float maxWidth);
void SetLanguageTextNoChangeStr(engine::Label* label, std::string text, float maxWidth);

// Shows `text` in a label of fixed width; a single-byte text is shortened
// from its end until it fits.
void SetTextLimitWidth(engine::Text* label, std::string text, float maxWidth);
