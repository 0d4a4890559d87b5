/*
 * Refuses a frame of the wrong size or with the wrong number of bytes before it reaches the PNG
 * writer.
 */
#include "ScreenPicture.h"

#include "engine/sdl/SdlPng.h"

#include <cstdio>

namespace screen_picture {

bool write(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path)
{
    if (width != kWidth || height != kHeight) {
        std::fprintf(stderr, "%s: the picture is %d x %d, not the game's %d x %d; not written\n",
                     path.c_str(), width, height, kWidth, kHeight);
        return false;
    }
    // The factors are widened before multiplying. A full frame is 720 * 1280 * 4 = 3686400 bytes.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        std::fprintf(stderr, "%s: %zu bytes of pixels for a %d x %d picture; not written\n", path.c_str(),
                     rgba.size(), width, height);
        return false;
    }
    return engine::savePng(rgba, width, height, path);
}

} // namespace screen_picture
