// Minimising or hiding the window runs the application's background hook;
// bringing it back runs the foreground hook. With the hooks of the game
// (stop and start the frame loop) nothing advances in between.
#include "SdlTestSupport.h"

#include "engine/actions/TransformActions.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/Application.h"

namespace {

// Feeds SDL window and mouse events into the queue and checks how the application's hooks and the
// running scene respond. The application here counts its hook calls and, on going to the
// background and coming back, stops and starts the director's animation. Events only take effect
// when the loop is stepped, so each test pushes them first, steps, and then looks at the counters,
// the scene or the touches.
class LoopApplication : public engine::Application {
public:
    void onSurfaceAttributes(engine::SurfaceAttributes& a) override
    {
        ++surfaceCalls;
        a = {8, 8, 8, 8, 24, 8};
    }
    bool onLaunch() override { return true; }
    void onBackground() override
    {
        ++backgroundCalls;
        engine::Director::getInstance().stopAnimation();
    }
    void onForeground() override
    {
        ++foregroundCalls;
        engine::Director::getInstance().startAnimation();
    }
    int surfaceCalls = 0;
    int backgroundCalls = 0;
    int foregroundCalls = 0;
};

class SdlBackgroundTest : public sdltest::SdlWindowTest {
protected:
    void pushWindowEvent(Uint8 what)
    {
        // Zeroed so that the unused fields hold no garbage. SDL_PushEvent copies the event, so the
        // local may go out of scope before the next step handles it.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = view->getWindowId();
        e.window.event = what;
        SDL_PushEvent(&e);
    }

    LoopApplication app;
};

TEST_F(SdlBackgroundTest, SurfaceAttributesAreAskedOnceBeforeTheWindowExists)
{
    engine::LogCapture logs;
    openWindow(360, 640);
    EXPECT_EQ(app.surfaceCalls, 1);
    EXPECT_TRUE(logs.contains("red/green/blue/alpha 8/8/8/8, depth 24, stencil 8")) << logs.text();
}

TEST_F(SdlBackgroundTest, MinimisedWindowFreezesActionsAndTimersUntilRestored)
{
    openWindow(360, 640);
    engine::Scene* scene = engine::Scene::create();
    engine::Node* mover = engine::Node::create();
    scene->addChild(mover);
    int ticks = 0;
    mover->schedule([&ticks](float) { ++ticks; }, 0.1f, "tick");
    engine::Director::getInstance().runWithScene(scene);
    step();
    mover->runAction(engine::MoveBy::create(2.0f, engine::Vec2(200, 0)));
    // A quarter of the two-second move, so the node stands near 50 of its 200 units and the 0.1
    // second timer has fired several times.
    step(30); // half a second
    const float xBefore = mover->getPositionX();
    const int ticksBefore = ticks;
    EXPECT_GT(xBefore, 0.0f);
    EXPECT_GT(ticksBefore, 0);

    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); // both arrive on many desktops: one hook call
    // Two seconds' worth of steps, more than the 1.5 seconds the move still needs, so an action
    // that kept running would have finished.
    step(120);
    EXPECT_EQ(app.backgroundCalls, 1);
    EXPECT_TRUE(view->isInBackground());
    EXPECT_EQ(mover->getPositionX(), xBefore);
    EXPECT_EQ(ticks, ticksBefore);

    pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    step();
    EXPECT_EQ(app.foregroundCalls, 1);
    EXPECT_FALSE(view->isInBackground());
    // One frame later, one frame's worth on: no catch-up for the frozen time.
    step();
    EXPECT_GT(mover->getPositionX(), xBefore);
    // One frame moves the node 200 / 120, about 1.7 units, and the bound allows three frames, 5
    // units. Catching up on the frozen time would have carried it to the end of the move.
    EXPECT_LT(mover->getPositionX(), xBefore + 200.0f * 3.0f / 120.0f);
    step(30);
    EXPECT_GT(ticks, ticksBefore);
}

TEST_F(SdlBackgroundTest, TouchHeldWhenTheWindowGoesAwayIsCancelled)
{
    openWindow(360, 640);
    engine::Director::getInstance().runWithScene(engine::Scene::create());
    step();
    std::vector<std::string> phases;
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<engine::Touch*>&, engine::Event*) {
        phases.push_back("began");
    };
    listener->onTouchesCancelled = [&](const std::vector<engine::Touch*>&, engine::Event*) {
        phases.push_back("cancelled");
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = view->getWindowId();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 100;
    press.button.y = 100;
    SDL_PushEvent(&press);
    step();
    // No button release is ever pushed, so the cancel can come only from the window going away.
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    step();
    // Comparing the whole list also rules out a second cancel or a wrong order.
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "cancelled"}));
}

} // namespace
