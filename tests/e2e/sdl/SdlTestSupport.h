/*
 * Gives the SDL tests a fixture that runs the engine in a hidden, software-rendered window, with
 * helpers to make flat textures and compare pixels. openWindow() connects a new view and renderer
 * to the director, step() advances frames, and drawAndCapture() keeps a frame for pixelAt() and
 * framePixel() to read. A test must open the window before it uses view or sdlRenderer; TearDown()
 * drops the view and destroys the director so the next test starts afresh.
 */
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture2D.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace sdltest {

// SDL without a display or a sound card, unless the caller chose drivers.
inline void useHeadlessDrivers()
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// Channels hold 0 to 255 but are ints, so they print as numbers rather than characters.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline engine::Texture2D* solidTexture(int width, int height, Rgba c)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<uint8_t>(c.r);
        pixels[i + 1] = static_cast<uint8_t>(c.g);
        pixels[i + 2] = static_cast<uint8_t>(c.b);
        pixels[i + 3] = static_cast<uint8_t>(c.a);
    }
    return engine::Texture2D::createFromPixels(width, height, std::move(pixels));
}

// A fresh director drawing into a hidden software-rendered window of the
// given size, showing a 720 x 1280 design area.
class SdlWindowTest : public ::testing::Test {
protected:
    void openWindow(int width, int height)
    {
        // Must come before the view is created, as SDL reads the driver names when its subsystems
        // start.
        useHeadlessDrivers();
        engine::SdlViewOptions options;
        options.width = width;
        options.height = height;
        options.softwareRenderer = true;
        options.hidden = true;
        view = engine::SdlView::create(options);
        ASSERT_TRUE(view);
        view->setDesignResolutionSize(720.0f, 1280.0f, engine::ResolutionPolicy::ShowAll);
        engine::Director& director = engine::Director::getInstance();
        director.setView(view.get());
        auto renderer = view->createRenderer();
        // Taken before the move below, which hands ownership to the director and leaves renderer
        // empty.
        sdlRenderer = static_cast<engine::SdlRenderer*>(renderer.get());
        director.setRenderer(std::move(renderer));
        // Pumping first brings pending system events into the queue, so the flush removes those
        // too.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // window set-up events of earlier tests
    }

    void TearDown() override
    {
        sdlRenderer = nullptr;
        view.reset();
        engine::Director::destroyInstance();
    }

    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance().stepFrame(1.0f / 60.0f);
        }
    }

    // Draws one frame and returns the pixel under a design-space point.
    Rgba pixelAt(float designX, float designY) const
    {
        // Reads the last captured frame without drawing. In a 360 x 640 window, design (100, 1100)
        // becomes pixel (50, 90), counted from the top.
        const engine::Vec2 p = view->designToFrame(engine::Vec2(designX, designY));
        return framePixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    Rgba framePixel(int x, int y) const
    {
        const auto& pixels = view->getCapturedFrame();
        const int w = view->getCapturedWidth();
        const int h = view->getCapturedHeight();
        // The failure is recorded here because the zeros returned would otherwise pass as expected
        // black.
        if (x < 0 || y < 0 || x >= w || y >= h) {
            ADD_FAILURE() << "pixel " << x << "," << y << " outside the " << w << " x " << h << " frame";
            return {};
        }
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    void drawAndCapture()
    {
        // The request must precede the frame it is meant to capture.
        view->captureNextFrame();
        step();
        ASSERT_TRUE(view->hasCapturedFrame());
    }

    engine::RefPtr<engine::SdlView> view;
    engine::SdlRenderer* sdlRenderer = nullptr;
};

// Alpha is not compared, and a difference equal to tolerance still passes.
inline bool near(Rgba actual, Rgba expected, int tolerance = 10)
{
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, Rgba c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

} // namespace sdltest
