#pragma once

#include "engine/core/View.h"
#include "engine/render/Renderer.h"
#include "engine/sdl/SdlInput.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SdlViewOptions {
    std::string title = "Arpenwell";
    // Zero: as large as fits the screen at 9:16.
    int width = 0;
    int height = 0;
    // SDL's software renderer even where an accelerated one exists (tests,
    // tools); otherwise SDL chooses (SDL_RENDER_DRIVER overrides).
    bool softwareRenderer = false;
    bool hidden = false;
};

// The desktop window. It asks the application for the surface attributes
// before the window exists, shows the design area whole (the renderer made
// by createRenderer() letterboxes it), turns window events into touches,
// the back key and the application's background and foreground hooks, and
// asks the director to end when the window is closed.
class SdlView : public View {
public:
    static SdlView* create(const SdlViewOptions& options = SdlViewOptions());
    bool init(const SdlViewOptions& options);
    ~SdlView() override;

    // A renderer drawing into this window; the director owns it.
    std::unique_ptr<Renderer> createRenderer() const;

    void pollEvents() override;
    void present() override;
    bool shouldClose() const override { return closeRequested_; }

    SDL_Window* getWindow() const { return window_; }
    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    uint32_t getWindowId() const { return SDL_GetWindowID(window_); }
    // Name of the SDL renderer in use ("software", "opengl", ...).
    std::string getRendererName() const;
    bool isInBackground() const { return inBackground_; }

    // The next present() keeps a copy of the frame (RGBA, frame size).
    void captureNextFrame() { captureRequested_ = true; }
    // The frame in which the window is closed is kept as well.
    void setCaptureOnClose(bool capture) { captureOnClose_ = capture; }
    bool hasCapturedFrame() const { return !captured_.empty(); }
    const std::vector<uint8_t>& getCapturedFrame() const { return captured_; }
    int getCapturedWidth() const { return capturedWidth_; }
    int getCapturedHeight() const { return capturedHeight_; }
    bool saveCapturedFrame(const std::string& pngPath) const;

private:
    void updateFrameSize();
    void handleWindowEvent(const SDL_WindowEvent& event);
    void enterBackground();
    void leaveBackground();
    SdlInput& input();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    uint64_t rendererSerial_ = 0;
    bool videoStarted_ = false;
    std::unique_ptr<SdlInput> input_;
    bool closeRequested_ = false;
    bool inBackground_ = false;
    bool captureRequested_ = false;
    bool captureOnClose_ = false;
    std::vector<uint8_t> captured_;
    int capturedWidth_ = 0;
    int capturedHeight_ = 0;
};

} // namespace engine
