/*
 * Turns UTF-8 strings into measured lines of text, working on decoded code points and encoding a
 * piece again only to measure or store it. breakLines drives the layout: it cuts the text at
 * newlines, has splitUnits divide each paragraph into pieces that stay whole, and packs them
 * greedily against the caller's measure function. The other helpers classify code points by script
 * and reverse Latin and digit runs for mirrored drawing. No state is kept between calls, so they
 * can be made in any order.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

namespace engine {
namespace text {

// After a bad sequence only its first byte is consumed, so decoding picks up again at the very
// next byte. The bytes E4 B8 41 give U+FFFD for E4, U+FFFD for the stray B8, then 'A'.
std::vector<char32_t> decodeUtf8(const std::string& utf8)
{
    std::vector<char32_t> out;
    // Each code point takes at least one byte, so this is enough for the whole loop.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            // A continuation byte without a lead byte, or a byte from F8 up, ends here.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The bound is tested before the byte is read, so a sequence cut off by the end of the
            // string counts as broken.
            if (i + static_cast<size_t>(k) >= n || (s[i + static_cast<size_t>(k)] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six low bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
            c = (c << 6) | (s[i + static_cast<size_t>(k)] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Uses the shortest form that holds the value. U+00E9 is below 0x800 and becomes C3 A9: 0xC0 | 3,
// then 0x80 | 0x29.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The ideographic space U+3000 counts as CJK here, so callers that treat spaces apart must test
// isSpace too.
bool isCJK(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || // Hangul Jamo
           (c >= 0x2E80 && c <= 0x2FDF) || // radicals
           (c >= 0x3000 && c <= 0x303F) || // CJK punctuation
           (c >= 0x3040 && c <= 0x30FF) || // kana
           (c >= 0x3100 && c <= 0x31FF) || // bopomofo, kana extensions
           (c >= 0x3200 && c <= 0x4DBF) || // enclosed, compatibility, extension A
           (c >= 0x4E00 && c <= 0x9FFF) || // unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) || // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) || // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) || // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) || // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographs
}

bool isArabic(char32_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool containsArabic(const std::string& utf8)
{
    for (char32_t c : decodeUtf8(utf8)) {
        if (isArabic(c)) {
            return true;
        }
    }
    return false;
}

namespace {

// ASCII only: any other letter ends a run in reverseLeftToRightRuns.
bool isLeftToRightStrong(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Neutral marks that stay inside a run when strong characters follow them.
bool joinsRun(char32_t c)
{
    return c == ' ' || c == '.' || c == ',' || c == ':' || c == '/' || c == '-' || c == '%';
}

} // namespace

// A run goes from one strong character to the last one reachable over joining marks. In "ab 12, "
// before an Arabic letter the run is "ab 12", stored as "21 ba"; the comma and space after it keep
// their places.
std::string reverseLeftToRightRuns(const std::string& utf8)
{
    std::vector<char32_t> points = decodeUtf8(utf8);
    size_t i = 0;
    while (i < points.size()) {
        if (!isLeftToRightStrong(points[i])) {
            ++i;
            continue;
        }
        size_t end = i + 1; // one past the run's last strong character
        for (size_t j = i + 1; j < points.size(); ++j) {
            if (isLeftToRightStrong(points[j])) {
                end = j + 1;
            } else if (!joinsRun(points[j])) {
                break;
            }
        }
        std::reverse(points.begin() + static_cast<std::ptrdiff_t>(i),
                     points.begin() + static_cast<std::ptrdiff_t>(end));
        // Continues after the last strong character, not where the scan stopped; the trailing
        // marks are then stepped over one by one.
        i = end;
    }
    std::string out;
    for (char32_t c : points) {
        appendUtf8(out, c);
    }
    return out;
}

// The order of the tests matters: kana and hangul also satisfy isCJK, so they must be matched
// before the ideograph case. The result is a string literal and needs no freeing.
const char* scriptTag(const std::string& utf8)
{
    for (char32_t c : decodeUtf8(utf8)) {
        if (isArabic(c)) {
            return "Arab";
        }
        if (c >= 0x0400 && c <= 0x052F) {
            return "Cyrl";
        }
        if (c >= 0x0370 && c <= 0x03FF) {
            return "Grek";
        }
        if ((c >= 0x3040 && c <= 0x309F)) {
            return "Hira";
        }
        if ((c >= 0x30A0 && c <= 0x30FF)) {
            return "Kana";
        }
        if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF)) {
            return "Hang";
        }
        // Punctuation and full-width forms say nothing definite about the script, so the search
        // goes on past them: a corner bracket followed by hiragana yields "Hira".
        if (isCJK(c) && !(c >= 0x3000 && c <= 0x303F) && !(c >= 0xFF00 && c <= 0xFFEF)) {
            return "Hani";
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x024F)) {
            return "Latn";
        }
    }
    // Reached by empty text and by text of digits, spaces or marks alone.
    return "Latn";
}

namespace {

// Newlines are missing because breakLines cuts at them first. A '\r' counts as part of a word, and
// finish strips it at line ends.
bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

// No line starts with these...
bool isClosing(char32_t c)
{
    // Besides brackets and stops this holds the ellipsis U+2026, the long vowel mark U+30FC and
    // Arabic punctuation. splitUnits looks up the first character of a unit here.
    static const char32_t kClosing[] = {',',    '.',    '!',    '?',    ':',    ';',    ')',    ']',
                                        '}',    0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A,
                                        0xFF1B, 0xFF09, 0x300D, 0x300F, 0x3011, 0x3009, 0x300B, 0x3015,
                                        0x2026, 0x30FC, 0x060C, 0x061B, 0x061F};
    return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

// ...and none ends with these.
bool isOpening(char32_t c)
{
    // splitUnits looks up the last character of the preceding unit here.
    static const char32_t kOpening[] = {'(',    '[',    '{',    0xFF08, 0x300C,
                                        0x300E, 0x3010, 0x3008, 0x300A, 0x3014};
    return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

// A run the line may not break inside: a word or one CJK character, with
// the spaces after it.
struct Unit {
    // Indices into the code point vector: [begin, wordEnd) is the word, [wordEnd, end) its
    // trailing spaces. The word is empty when a paragraph starts with spaces.
    size_t begin = 0;
    size_t wordEnd = 0;
    size_t end = 0;
};

// The units cover [begin, end) without gaps. The first pass cuts "Hi 世界。" into "Hi ", "世", "界" and
// "。"; the second joins the last two, so that the full stop can't start a line.
std::vector<Unit> splitUnits(const std::vector<char32_t>& cps, size_t begin, size_t end)
{
    std::vector<Unit> units;
    size_t i = begin;
    while (i < end) {
        Unit u;
        u.begin = i;
        // U+3000 is both CJK and a space. Without the second test it would become a word and not
        // be trimmed from unit ends.
        if (isCJK(cps[i]) && !isSpace(cps[i])) {
            ++i;
        } else {
            // May take nothing when a space comes first; the space loop below then moves i on, so
            // the outer loop always advances.
            while (i < end && !isSpace(cps[i]) && !isCJK(cps[i])) {
                ++i;
            }
        }
        u.wordEnd = i;
        while (i < end && isSpace(cps[i])) {
            ++i;
        }
        u.end = i;
        units.push_back(u);
    }
    // Glue punctuation to its neighbour across CJK boundaries.
    std::vector<Unit> glued;
    // Gluing extends the last stored unit, so it chains: "「世」。" ends up as one unit.
    for (const Unit& u : units) {
        const bool startsClosing = u.wordEnd > u.begin && isClosing(cps[u.begin]);
        const bool previousOpens = !glued.empty() && glued.back().wordEnd == glued.back().end &&
                                   glued.back().wordEnd > glued.back().begin &&
                                   isOpening(cps[glued.back().wordEnd - 1]);
        // A unit followed by spaces isn't tight: the space is a valid break, so nothing is glued
        // across it.
        const bool previousTight = !glued.empty() && glued.back().wordEnd == glued.back().end;
        if (!glued.empty() && previousTight && (startsClosing || previousOpens)) {
            glued.back().wordEnd = u.wordEnd;
            glued.back().end = u.end;
        } else {
            glued.push_back(u);
        }
    }
    return glued;
}

std::string encode(const std::vector<char32_t>& cps, size_t begin, size_t end)
{
    std::string out;
    for (size_t i = begin; i < end; ++i) {
        appendUtf8(out, cps[i]);
    }
    return out;
}

} // namespace

// With characters 10 wide and wrapWidth 50, "aaa bb cc" first holds "aaa " at 40; "bb" would make
// 60, so "aaa" is finished. Then "bb " at 30 plus "cc" makes exactly 50, which still fits. Empty
// text gives no lines, but "\n" gives two empty ones.
std::vector<Line> breakLines(const std::string& utf8, float wrapWidth, const Measure& measure)
{
    std::vector<Line> lines;
    if (utf8.empty()) {
        return lines;
    }
    const std::vector<char32_t> cps = decodeUtf8(utf8);
    // Negative until a space is first met; the measured width then serves the remaining paragraphs
    // too.
    float spaceWidth = -1.0f;

    // The width is measured afresh from the trimmed text, since the running sum includes trailing
    // spaces and adds up words measured singly.
    auto finish = [&](size_t begin, size_t end) {
        while (end > begin && (isSpace(cps[end - 1]) || cps[end - 1] == '\r')) {
            --end;
        }
        Line line;
        line.text = encode(cps, begin, end);
        line.width = line.text.empty() ? 0.0f : measure(line.text);
        lines.push_back(std::move(line));
    };

    size_t paragraph = 0;
    // The comparison includes the end, so text ending in a newline gets a last empty line.
    while (paragraph <= cps.size()) {
        size_t stop = paragraph;
        while (stop < cps.size() && cps[stop] != '\n') {
            ++stop;
        }
        if (wrapWidth <= 0) {
            finish(paragraph, stop);
        } else {
            const std::vector<Unit> units = splitUnits(cps, paragraph, stop);
            size_t lineBegin = paragraph;
            size_t lineEnd = paragraph;
            float lineWidth = 0.0f;
            bool lineEmpty = true;
            for (const Unit& u : units) {
                float wordWidth = u.wordEnd > u.begin ? measure(encode(cps, u.begin, u.wordEnd)) : 0.0f;
                // Only the word is tested, not the spaces after it: those may hang over the edge,
                // as finish trims them.
                if (!lineEmpty && lineWidth + wordWidth > wrapWidth) {
                    finish(lineBegin, lineEnd);
                    lineBegin = u.begin;
                    lineWidth = 0.0f;
                    lineEmpty = true;
                }
                size_t wordBegin = u.begin;
                // A word wider than the whole line breaks between characters.
                while (lineEmpty && wordWidth > wrapWidth && u.wordEnd - wordBegin > 1) {
                    // Starting at one character guarantees progress even if that character alone
                    // is too wide. With characters 10 wide and wrapWidth 30, "abcdefg" finishes
                    // "abc" and "def", and "g" stays on the open line for the next units.
                    size_t fit = wordBegin + 1;
                    while (fit + 1 <= u.wordEnd && measure(encode(cps, wordBegin, fit + 1)) <= wrapWidth) {
                        ++fit;
                    }
                    // Nothing would be left for a following line, so the rest stays on the open
                    // one.
                    if (fit >= u.wordEnd) {
                        break;
                    }
                    finish(wordBegin, fit);
                    wordBegin = fit;
                    lineBegin = fit;
                    wordWidth = measure(encode(cps, wordBegin, u.wordEnd));
                }
                if (u.end > u.wordEnd && spaceWidth < 0) {
                    spaceWidth = measure(" ");
                }
                // A tab or U+3000 is counted as one plain space in this running sum.
                lineWidth += wordWidth + static_cast<float>(u.end - u.wordEnd) * std::max(0.0f, spaceWidth);
                lineEnd = u.end;
                lineEmpty = false;
            }
            // The line is still empty here only if the paragraph had no units, which gives a blank
            // line.
            finish(lineBegin, lineEmpty ? paragraph : lineEnd);
        }
        paragraph = stop + 1;
    }
    return lines;
}

} // namespace text
} // namespace engine
