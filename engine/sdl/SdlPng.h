#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA pixels (rows top to bottom) as a PNG; false (logged) on failure.
bool savePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path);

// What the renderer has drawn so far this frame, as RGBA; empty (logged) on failure.
std::vector<uint8_t> readRenderOutput(SDL_Renderer* renderer, int& width, int& height);

} // namespace engine
