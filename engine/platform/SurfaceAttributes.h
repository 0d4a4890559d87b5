#pragma once

namespace engine {

// Bit depths of the drawing surface, asked of the application before the
// surface exists. Zero leaves the choice to the backend.
struct SurfaceAttributes {
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

} // namespace engine
