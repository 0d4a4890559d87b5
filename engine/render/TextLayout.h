#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Line breaking and script detection for labels, apart from any font.
namespace text {

struct Line {
    std::string text; // trailing spaces removed
    float width = 0.0f;
};

using Measure = std::function<float(const std::string& utf8)>;

// Code points of UTF-8 text; a broken byte becomes U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& utf8);
void appendUtf8(std::string& out, char32_t codePoint);

// Ideographs, kana, hangul and their punctuation: a line may break
// between any two of them.
bool isCJK(char32_t c);
bool isArabic(char32_t c);
bool containsArabic(const std::string& utf8);
// Text shaped right to left is drawn wholly mirrored, so runs of Latin
// letters and digits (with the spaces and marks between them) are stored
// reversed here to come out in reading order: "400" stays "400".
std::string reverseLeftToRightRuns(const std::string& utf8);
// The HarfBuzz script tag of the first letter that has one ("Latn" by default).
const char* scriptTag(const std::string& utf8);

// Lines at explicit newlines and, when wrapWidth > 0, greedily at spaces,
// between CJK characters (not before closing or after opening
// punctuation), and inside a word that alone is wider than the line.
// `measure` gives the width of a run of text.
std::vector<Line> breakLines(const std::string& utf8, float wrapWidth, const Measure& measure);

} // namespace text
} // namespace engine
