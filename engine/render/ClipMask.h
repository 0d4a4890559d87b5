#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Whether a stencil pixel of this alpha lets the content through.
bool stencilPasses(uint8_t stencilAlpha, float alphaThreshold, bool inverted);

// The CPU half of clipping: both images are RGBA, straight alpha, the same
// size. Content pixels the stencil does not let through become transparent.
void maskByStencil(uint8_t* contentRGBA, const uint8_t* stencilRGBA, size_t pixelCount, float alphaThreshold,
                   bool inverted);

} // namespace engine
