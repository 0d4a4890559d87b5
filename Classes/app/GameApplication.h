#pragma once

#include "engine/platform/Application.h"

#include <string>
#include <vector>

// The game's application: configures the view, the frame rate and the
// search paths, seeds the guest-name generator and starts the loading
// scene. Going to the background stops the frame loop and lets a running
// game pause itself; coming back only restarts the loop.
class GameApplication : public engine::Application {
public:
    static constexpr float kDesignWidth = 720.0f;
    static constexpr float kDesignHeight = 1280.0f;
    // The game's own id in the promoted-apps list, left out of it.
    static constexpr int kOwnStoreId = 1055;

    GameApplication();
    ~GameApplication() override;

    bool onLaunch() override;
    void onBackground() override;
    void onForeground() override;
    void onSurfaceAttributes(engine::SurfaceAttributes& attributes) override;

    // Every area's scene ids into the scene table.
    static void registerScenes();
};
