#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

// Runs the frame loop. One frame, in this order:
//   1. input: the view turns pending platform events into touches and keys;
//   2. scheduler: actions, then per-frame updates, then timers, with the frame's dt;
//   3. scene swap: a replacement asked for during this frame happens now, once;
//   4. draw, then drain the autorelease pool.
// Between frames, while the loop waits for the next one, input that arrives
// is dispatched at once (dispatchInputBetweenFrames), and then the input
// hooks run, so what a touch asks for can start before the next frame. No
// other part of a frame runs then: the scheduler does not step, a scene
// replacement waits for the next swap point, nothing is drawn and the pool
// is not drained. While the loop is stopped (application in the background)
// nothing of step 2 advances and no input hook runs, and starting it again
// resumes without a catch-up jump.
class Director {
public:
    static Director& getInstance();
    static bool hasInstance();
    // Tears everything down (tests); the next getInstance() starts afresh.
    static void destroyInstance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

    // --- view and sizes ---
    void setView(View* view);
    View* getView() const { return view_.get(); }
    // The design resolution (the frame size until one is set).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(float factor) { contentScaleFactor_ = factor; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }

    // --- scenes ---
    // The first scene enters at the swap point of the next frame.
    void runWithScene(Scene* scene);
    // The old scene stays running (and alive) until this frame's swap point.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // The scene that will enter at the next swap point, if any.
    Scene* getNextScene() const { return nextScene_.get(); }

    // --- the loop ---
    // One frame with a measured dt (desktop loop).
    void mainLoop();
    // One frame with the given dt (headless driver, tests).
    void stepFrame(float dt);
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // Asks the program to end after the current frame.
    void end();
    bool isEnding() const { return ending_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    // Seconds of the last frame step, after clamping.
    float getDeltaTime() const { return lastDt_; }

    // --- between frames ---
    // Dispatches the view's pending input now, then, when any touch or key
    // was dispatched and the loop is not stopped, runs the input hooks in
    // the order they were set. True when input was dispatched.
    bool dispatchInputBetweenFrames();
    // One hook per owner (a second call replaces the first, keeping its
    // place). A hook removed while the hooks run is not called afterwards.
    void setInputHook(const void* owner, std::function<void()> hook);
    void removeInputHook(const void* owner);

    // --- services ---
    Scheduler& getScheduler() { return *scheduler_; }
    ActionManager& getActionManager() { return *actionManager_; }
    EventDispatcher& getEventDispatcher() { return *eventDispatcher_; }
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer& getRenderer() { return *renderer_; }

private:
    Director();
    void swapScenes();
    void drawScene();
    void runInputHooks();

    struct InputHook {
        const void* owner;
        std::function<void()> run;
    };
    std::vector<InputHook> inputHooks_;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Renderer> renderer_;
    RefPtr<View> view_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;

    double animationInterval_ = 1.0 / 60.0;
    float contentScaleFactor_ = 1.0f;
    bool animating_ = true;
    bool ending_ = false;
    bool resetClock_ = true;
    uint64_t totalFrames_ = 0;
    float lastDt_ = 0.0f;
    std::chrono::steady_clock::time_point lastFrameTime_;
};

} // namespace engine
