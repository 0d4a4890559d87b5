#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pictures in docs/screens show the whole game screen as the game draws
// it, at its design size; the screenshot tools write them through here.
namespace screen_picture {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// Writes RGBA pixels (rows top to bottom) as a PNG. A picture of another
// size, or pixels that do not fill it, is refused with a message on stderr
// and nothing is written.
bool write(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path);

} // namespace screen_picture
