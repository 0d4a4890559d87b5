/*
 * Owns the SDL window and its renderer and connects them to the director and the application.
 * init() starts video, asks for surface attributes, opens the window and picks a renderer, in that
 * order. After that pollEvents() sorts SDL events into close requests, window changes and input,
 * while present() shows the finished frame and copies it first when a capture is due. The
 * background flag links the two event paths: while it is set, input is dropped but window events
 * still get through, so the window can come back.
 */
#include "engine/sdl/SdlView.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/SurfaceAttributes.h"
#include "engine/sdl/SdlPng.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextures.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// The largest 9:16 size inside the given area.
void fitPortrait(int availableWidth, int availableHeight, int& width, int& height)
{
    // An area of 1920 x 1040 gives 585 x 1040. In 400 x 1000 the width would be 562, so the width
    // rules instead and the result is 400 x 711. The lower bounds keep the size at 9 x 16 or more
    // even when the area is zero or negative.
    height = std::max(availableHeight, 16);
    width = height * 9 / 16;
    if (width > availableWidth) {
        width = std::max(availableWidth, 9);
        height = width * 16 / 9;
    }
}

// Without an application the defaults of SurfaceAttributes stand.
SurfaceAttributes askSurfaceAttributes()
{
    SurfaceAttributes attributes;
    if (Application* app = Application::getInstance()) {
        app->onSurfaceAttributes(attributes);
    }
    return attributes;
}

// Takes effect when SDL draws through OpenGL; the software renderer draws
// into the window surface, whose format the window system chooses.
void applySurfaceAttributes(const SurfaceAttributes& a)
{
    const std::pair<SDL_GLattr, int> wanted[] = {
        {SDL_GL_RED_SIZE, a.redBits},     {SDL_GL_GREEN_SIZE, a.greenBits},
        {SDL_GL_BLUE_SIZE, a.blueBits},   {SDL_GL_ALPHA_SIZE, a.alphaBits},
        {SDL_GL_DEPTH_SIZE, a.depthBits}, {SDL_GL_STENCIL_SIZE, a.stencilBits},
    };
    // Zero or less leaves SDL's own default for that attribute.
    for (const auto& [attribute, bits] : wanted) {
        if (bits > 0) {
            SDL_GL_SetAttribute(attribute, bits);
        }
    }
}

} // namespace

SdlView* SdlView::create(const SdlViewOptions& options)
{
    return createRef<SdlView>(options);
}

// May return false half way. Nothing is undone here: the destructor looks at videoStarted_,
// window_ and renderer_ and releases just what was made.
bool SdlView::init(const SdlViewOptions& options)
{
    // One contact is one touch: no mouse events from fingers, no fingers from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("SdlView: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0) {
        // Nothing is shown, so copying each frame to a GL texture is wasted work.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }

    const SurfaceAttributes attributes = askSurfaceAttributes();
    // SDL reads the GL attributes when it creates a window, so they have to be set before
    // SDL_CreateWindow.
    applySurfaceAttributes(attributes);

    int width = options.width;
    int height = options.height;
    SDL_Rect usable{0, 0, 0, 0};
    const bool knowsScreen = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    // One missing dimension is enough to have both computed, so a width of 800 with a height of 0
    // does not keep the 800.
    if (width <= 0 || height <= 0) {
        // Leave room for a title bar until the real borders are known.
        fitPortrait(knowsScreen ? usable.w : 540, knowsScreen ? usable.h - 40 : 960, width, height);
    }
    // With high DPI allowed the output can have more pixels than the window has units, which is
    // why sizes are later asked for in both.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        log("SdlView: cannot open a window: %s", SDL_GetError());
        return false;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    // Border sizes can be had only once the window exists, so a computed size is fitted a second
    // time. With 1040 usable rows the first guess uses 1000; a title bar of 30 then allows 1010,
    // and the width becomes 568. A size given by the caller is left alone.
    if ((options.width <= 0 || options.height <= 0) && knowsScreen &&
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
        fitPortrait(usable.w - left - right, usable.h - top - bottom, width, height);
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    if (!options.softwareRenderer) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            log("SdlView: no accelerated renderer (%s); drawing in software", SDL_GetError());
        }
    }
    // Reached both when software was asked for and when the first attempt failed.
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        log("SdlView: cannot draw into the window: %s", SDL_GetError());
        return false;
    }
    // The serial must exist before createRenderer() passes it on, as cached textures are kept
    // under it.
    rendererSerial_ = SdlRendererRegistry::add(renderer_);

    const std::string rendererName = getRendererName();
    // Tests for a prefix, so that "opengles2" counts as well as "opengl".
    if (rendererName.rfind("opengl", 0) == 0) {
        log("SdlView: %s renderer; surface red/green/blue/alpha %d/%d/%d/%d, depth %d, stencil %d bits asked "
            "for",
            rendererName.c_str(), attributes.redBits, attributes.greenBits, attributes.blueBits,
            attributes.alphaBits, attributes.depthBits, attributes.stencilBits);
    } else {
        log("SdlView: %s renderer draws into the window surface (%s); the surface attributes asked for "
            "(red/green/blue/alpha %d/%d/%d/%d, depth %d, stencil %d bits) apply to OpenGL surfaces only, "
            "and "
            "clipping masks on the CPU",
            rendererName.c_str(), SDL_GetPixelFormatName(SDL_GetWindowPixelFormat(window_)),
            attributes.redBits, attributes.greenBits, attributes.blueBits, attributes.alphaBits,
            attributes.depthBits, attributes.stencilBits);
    }
    updateFrameSize();
    return true;
}

// The serial is removed first so that textures outliving the view do not destroy SDL copies that
// went with the renderer. The renderer goes before the window it draws into, and video is stopped
// last.
SdlView::~SdlView()
{
    if (renderer_) {
        SdlRendererRegistry::remove(rendererSerial_);
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

// The result borrows renderer_, so it must not draw after this view is destroyed.
std::unique_ptr<Renderer> SdlView::createRenderer() const
{
    return std::make_unique<SdlRenderer>(renderer_, rendererSerial_);
}

std::string SdlView::getRendererName() const
{
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) {
        return "unknown";
    }
    return info.name;
}

// The frame size is in output pixels: a 540 x 960 window at double density gives 1080 x 1920.
// Input gets both sizes whenever it exists, but the view's frame size is set only when it is
// positive and has changed, so an empty output keeps the last good size.
void SdlView::updateFrameSize()
{
    int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (input_) {
        input_->setWindowGeometry(outputWidth, outputHeight, windowWidth, windowHeight);
    }
    const Size frame(static_cast<float>(outputWidth), static_cast<float>(outputHeight));
    if (frame.width > 0 && frame.height > 0 &&
        (frame.width != getFrameSize().width || frame.height != getFrameSize().height)) {
        setFrameSize(frame);
    }
}

SdlInput& SdlView::input()
{
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    // The dispatcher belongs to the current director. If that director was replaced, the old input
    // object would send to a dispatcher that is no longer in use, so a new one is made and given
    // the geometry at once.
    if (!input_ || &input_->dispatcher() != &dispatcher) {
        input_ = std::make_unique<SdlInput>(dispatcher);
        int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
        SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
        SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
        input_->setWindowGeometry(outputWidth, outputHeight, windowWidth, windowHeight);
    }
    return *input_;
}

void SdlView::pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            closeRequested_ = true;
        } else if (event.type == SDL_WINDOWEVENT) {
            // Events can come from other windows of the process; closing one of those must not
            // close this view.
            if (event.window.windowID == getWindowId()) {
                handleWindowEvent(event.window);
            }
        } else if (!inBackground_) {
            input().handle(event, *this);
        }
    }
    // Runs after the queue is empty, so a close found in this poll is captured by the next
    // present().
    if (closeRequested_ && captureOnClose_) {
        captureRequested_ = true;
    }
}

void SdlView::handleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        leaveBackground();
        break;
    // SDL can send both for one resize; the second finds the frame size unchanged and does not set
    // it again.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        updateFrameSize();
        break;
    default:
        break;
    }
}

void SdlView::enterBackground()
{
    // Minimising can bring both a minimised and a hidden event, and the application should hear of
    // it once.
    if (inBackground_) {
        return;
    }
    inBackground_ = true;
    // Fingers and the button are gone with the window.
    input().cancelAll();
    if (Application* app = Application::getInstance()) {
        app->onBackground();
    }
}

void SdlView::leaveBackground()
{
    if (!inBackground_) {
        return;
    }
    inBackground_ = false;
    // The size may have changed meanwhile, so it is brought up to date before the application hook
    // runs.
    updateFrameSize();
    if (Application* app = Application::getInstance()) {
        app->onForeground();
    }
}

void SdlView::present()
{
    if (captureRequested_) {
        captureRequested_ = false;
        // Has to come before SDL_RenderPresent, after which the back buffer's contents are no
        // longer defined.
        captured_ = readRenderOutput(renderer_, capturedWidth_, capturedHeight_);
    }
    SDL_RenderPresent(renderer_);
}

bool SdlView::saveCapturedFrame(const std::string& pngPath) const
{
    return savePng(captured_, capturedWidth_, capturedHeight_, pngPath);
}

} // namespace engine
