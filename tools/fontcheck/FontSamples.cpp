/*
 * Turns a tab-separated samples file into FontSample records, and UTF-8 text into the code points
 * a font is checked against. Reading keeps going past bad lines: each adds a message to the
 * caller's list while the good ones are still returned. Decoding stops at the first bad byte
 * instead.
 */
#include "FontSamples.h"

#include <fstream>

namespace fontcheck {

std::vector<FontSample> readSamples(const std::string& path, std::vector<std::string>& errors)
{
    std::vector<FontSample> samples;
    std::ifstream in(path);
    if (!in) {
        errors.push_back("cannot read " + path);
        return samples;
    }
    std::string line;
    // The count goes up in the loop header, so skipped and malformed lines count too and messages
    // match the line in an editor.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto first = line.find('\t');
        // Without a first tab the second search must not run, since npos + 1 wraps to 0 and would
        // search from the start.
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        // The second half rejects an empty TEXT; further tabs simply stay part of the text.
        if (second == std::string::npos || second + 1 >= line.size()) {
            errors.push_back(path + ":" + std::to_string(number) + ": want FONT<tab>SCRIPT<tab>TEXT");
            continue;
        }
        samples.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                           line.substr(second + 1), number});
    }
    return samples;
}

bool decodeUtf8(const std::string& text, std::vector<std::uint32_t>& codePoints)
{
    codePoints.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        // The last byte of the sequence sits at i + extra, so a sequence cut off by the end of the
        // text fails here before it is read.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size())
            return false;
        // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1 and the mask
        // 0x1F, leaving 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        codePoints.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool isRightToLeft(const std::string& script)
{
    return script == "Arab" || script == "Hebr" || script == "Syrc" || script == "Thaa";
}

} // namespace fontcheck
