// font_check FONT_DIR SAMPLES_FILE
// Opens each sample's font with SDL_ttf, checks that the font has a glyph for every character of the
// sample, renders it, and for right-to-left scripts checks that the letters join (the shaper ran). Every
// font file in FONT_DIR must have a sample, so no font goes unchecked.
#include "FontSamples.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fontcheck::FontSample;

namespace {

constexpr int kPointSize = 32;
constexpr std::uint32_t kZeroWidthNonJoiner = 0x200C;

// The inverse of decodeUtf8, needed to hand an edited code point list back to SDL_ttf. For example
// 0x200C takes the three-byte branch and becomes E2 80 8C.
std::string encodeUtf8(const std::vector<std::uint32_t>& codePoints)
{
    std::string out;
    for (std::uint32_t cp : codePoints) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Counts the pixels that are not fully transparent. A failed conversion gives 0, which check
// reports the same way as an empty picture.
int inkedPixels(SDL_Surface* surface)
{
    // The conversion puts alpha in the top byte of every 32-bit pixel, whatever format the surface
    // came in, so the shift by 24 below holds.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr)
        return 0;
    int count = 0;
    for (int y = 0; y < argb->h; ++y) {
        // The pitch is in bytes and can be larger than w * 4, so the row offset is added to a byte
        // pointer before the cast.
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            count += (row[x] >> 24) != 0 ? 1 : 0;
    }
    SDL_FreeSurface(argb);
    return count;
}

// Checks one sample; returns its problems ("" when it passes) and fills a short description.
std::string check(const fs::path& fontDir, const FontSample& sample, std::string& line)
{
    std::vector<std::uint32_t> codePoints;
    if (!fontcheck::decodeUtf8(sample.text, codePoints))
        return "sample is not UTF-8";
    // From here on there is no early return, so the font is closed at the end whatever problems
    // turn up.
    TTF_Font* font = TTF_OpenFont((fontDir / sample.fontFile).string().c_str(), kPointSize);
    if (font == nullptr)
        return std::string("cannot open: ") + TTF_GetError();
    std::string problems;
    const bool rtl = fontcheck::isRightToLeft(sample.script);
    // Script and direction must be set before rendering and measuring, as both depend on them. A
    // failure is noted and the check continues, so that one run lists all the problems of a
    // sample.
    if (TTF_SetFontScriptName(font, sample.script.c_str()) != 0 ||
        TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR) != 0) {
        problems += "SDL_ttf cannot shape (no HarfBuzz?); ";
    }
    std::string missing;
    for (std::uint32_t cp : codePoints) {
        // Asked for each character because a font without a glyph can still draw a placeholder,
        // which would count as ink.
        if (!TTF_GlyphIsProvided32(font, cp)) {
            char buf[16];
            // The longest text a decoded value can give is a space, U+ and six digits, which fits
            // in 16 bytes with the terminator.
            std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(cp));
            missing += buf;
        }
    }
    if (!missing.empty())
        problems += "no glyph for" + missing + "; ";
    const SDL_Color white{255, 255, 255, 255};
    // Blended rendering leaves the background transparent and puts the glyph coverage in alpha,
    // which is what inkedPixels counts.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, sample.text.c_str(), white);
    if (surface == nullptr) {
        problems += std::string("cannot render: ") + TTF_GetError() + "; ";
    } else {
        const int ink = inkedPixels(surface);
        line = std::to_string(surface->w) + "x" + std::to_string(surface->h) + " px, " + std::to_string(ink) +
               " inked";
        if (ink == 0)
            problems += "renders nothing; ";
        SDL_FreeSurface(surface);
    }
    if (rtl) {
        // Joined letters take other shapes, and so another width, than the same letters kept apart.
        std::vector<std::uint32_t> apart;
        // The non-joiner goes between characters only, not at the ends: three letters become five
        // code points.
        for (std::uint32_t cp : codePoints) {
            if (!apart.empty())
                apart.push_back(kZeroWidthNonJoiner);
            apart.push_back(cp);
        }
        // Both widths start at 0, so if neither measurement yields a width they compare equal and
        // the sample fails.
        int joinedWidth = 0;
        int apartWidth = 0;
        int h = 0;
        TTF_SizeUTF8(font, sample.text.c_str(), &joinedWidth, &h);
        TTF_SizeUTF8(font, encodeUtf8(apart).c_str(), &apartWidth, &h);
        line +=
            ", joined " + std::to_string(joinedWidth) + " px vs apart " + std::to_string(apartWidth) + " px";
        if (joinedWidth == apartWidth)
            problems += "letters do not join; ";
    }
    TTF_CloseFont(font);
    return problems;
}

} // namespace

// Exits with 2 when the arguments or SDL_ttf setup fail, 1 when a check fails, and 0 when
// everything passed.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_check FONT_DIR SAMPLES_FILE\n");
        return 2;
    }
    const fs::path fontDir = argv[1];
    std::vector<std::string> errors;
    const auto samples = fontcheck::readSamples(argv[2], errors);
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "TTF_Init: %s\n", TTF_GetError());
        return 2;
    }
    int failed = 0;
    // Malformed lines count as failures but do not keep the readable samples from being checked.
    for (const auto& error : errors) {
        std::printf("FAIL %s\n", error.c_str());
        ++failed;
    }
    std::set<std::string> sampled;
    for (const auto& sample : samples) {
        std::string line;
        const std::string problems = check(fontDir, sample, line);
        // Recorded even when the check failed, so a broken font is not reported a second time as
        // having no sample.
        sampled.insert(sample.fontFile);
        std::printf("%s %s [%s] line %d: %s%s%s\n", problems.empty() ? "ok  " : "FAIL",
                    sample.fontFile.c_str(), sample.script.c_str(), sample.line, line.c_str(),
                    problems.empty() ? "" : " -- ", problems.c_str());
        if (!problems.empty())
            ++failed;
    }
    // With the error code, a folder that cannot be opened yields an empty loop instead of an
    // exception, and is reported after it.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fontDir, ec)) {
        const std::string ext = entry.path().extension().string();
        const std::string name = entry.path().filename().string();
        // The scan does not enter subfolders, and a font counts as sampled only if a sample's font
        // field equals its bare file name.
        if ((ext == ".ttf" || ext == ".otf") && sampled.count(name) == 0) {
            std::printf("FAIL %s: has no sample\n", name.c_str());
            ++failed;
        }
    }
    if (ec) {
        std::printf("FAIL %s: %s\n", fontDir.string().c_str(), ec.message().c_str());
        ++failed;
    }
    TTF_Quit();
    const int total = static_cast<int>(samples.size());
    // The failures can outnumber the samples, since malformed lines and fonts without a sample add
    // to them: ten good samples and one unsampled font print "10 checked, 1 failed".
    std::printf("%d checked, %d failed\n", total, failed);
    // A samples file with no usable line must not pass, hence the test on total.
    return failed == 0 && total > 0 ? 0 : 1;
}
