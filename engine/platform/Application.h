#pragma once

#include "engine/platform/SurfaceAttributes.h"

namespace engine {

// The one object through which the platform backend (desktop or headless)
// hands control to the game. The backend calls the hooks on the main thread:
// onSurfaceAttributes once before it creates the drawing surface, onLaunch
// once when the engine is up, onBackground and onForeground each time the
// application leaves and regains the foreground.
//
// Exactly one instance lives at a time; it registers itself on construction
// and getInstance() finds it. It is owned by the program's main(), not by
// the reference count.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Null when no application exists.
    static Application* getInstance();

    virtual void onSurfaceAttributes(SurfaceAttributes& attributes) = 0;
    // False tells the backend that launching failed and it should quit.
    virtual bool onLaunch() = 0;
    virtual void onBackground() = 0;
    virtual void onForeground() = 0;
};

} // namespace engine
