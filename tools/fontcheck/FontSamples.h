#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontcheck {

// One line of the samples file: FONT_FILE <tab> SCRIPT (ISO 15924, e.g. "Latn", "Arab") <tab> TEXT.
struct FontSample {
    std::string fontFile;
    std::string script;
    std::string text;
    int line = 0;
};

// Reads the samples; blank lines and lines starting with '#' are skipped. Malformed lines go to errors.
std::vector<FontSample> readSamples(const std::string& path, std::vector<std::string>& errors);

// Code points of UTF-8 text; false when the text is not valid UTF-8.
bool decodeUtf8(const std::string& text, std::vector<std::uint32_t>& codePoints);

bool isRightToLeft(const std::string& script);

} // namespace fontcheck
