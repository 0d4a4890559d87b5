/*
 * Turns a stencil pixel's alpha into a pass or block decision and applies it to a whole RGBA image
 * on the CPU.
 */
#include "engine/render/ClipMask.h"

#include <algorithm>

namespace engine {

bool stencilPasses(uint8_t stencilAlpha, float alphaThreshold, bool inverted)
{
    const float threshold = std::clamp(alphaThreshold, 0.0f, 1.0f) * 255.0f;
    // Strictly above the limit: at threshold 0 an alpha of 0 is outside and 1 is inside; at 0.5
    // the limit is 127.5, so 128 is the first alpha inside.
    const bool inside = static_cast<float>(stencilAlpha) > threshold;
    return inside != inverted;
}

void maskByStencil(uint8_t* contentRGBA, const uint8_t* stencilRGBA, size_t pixelCount, float alphaThreshold,
                   bool inverted)
{
    // One table lookup per pixel instead of a float compare.
    bool passes[256];
    for (int a = 0; a < 256; ++a) {
        passes[a] = stencilPasses(static_cast<uint8_t>(a), alphaThreshold, inverted);
    }
    for (size_t i = 0; i < pixelCount; ++i) {
        if (!passes[stencilRGBA[i * 4 + 3]]) {
            std::fill_n(contentRGBA + i * 4, 4, uint8_t{0});
        }
    }
}

} // namespace engine
