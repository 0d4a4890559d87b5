// SDL events pushed into the queue arrive as the engine's touches and keys.
#include "SdlTestSupport.h"

#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"

#include <string>

namespace {

// Pushes made-up SDL mouse, finger, key and window events into SDL's queue, runs a frame and
// compares what the engine's listeners or the director then report. SetUp registers a touch and a
// keyboard listener that append to seen and keys in arrival order, so a test can check count,
// order and content together. The push helpers only queue an event; it takes effect when step()
// runs a frame. The window is half the design size and SDL counts y downwards while the engine
// counts it upwards, so window (90, 320) is expected as (180, 1280 - 640) = (180, 640).
struct TouchRecord {
    std::string phase;
    int id;
    engine::Vec2 location;
};

class SdlInputTest : public sdltest::SdlWindowTest {
protected:
    void SetUp() override
    {
        openWindow(360, 640); // design = 2 x window pixels
        engine::Director::getInstance().runWithScene(engine::Scene::create());
        step();
        auto* touches = engine::EventListenerTouchAllAtOnce::create();
        // Makes one handler per phase. The inner lambda keeps phase as a bare pointer, which works
        // because each argument is a string literal and outlives the listener.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<engine::Touch*>& list, engine::Event*) {
                for (engine::Touch* t : list) {
                    seen.push_back({phase, t->getId(), t->getLocation()});
                }
            };
        };
        touches->onTouchesBegan = record("began");
        touches->onTouchesMoved = record("moved");
        touches->onTouchesEnded = record("ended");
        touches->onTouchesCancelled = record("cancelled");
        dispatcher().addEventListenerWithFixedPriority(touches, 1);

        auto* keyListener = engine::EventListenerKeyboard::create();
        keyListener->onKeyPressed = [this](engine::KeyCode code, engine::Event*) {
            this->keys.push_back({code, true});
        };
        keyListener->onKeyReleased = [this](engine::KeyCode code, engine::Event*) {
            this->keys.push_back({code, false});
        };
        dispatcher().addEventListenerWithFixedPriority(keyListener, 1);
    }

    static engine::EventDispatcher& dispatcher()
    {
        return engine::Director::getInstance().getEventDispatcher();
    }

    // which tells the mice apart: 0 is used for an ordinary mouse, SDL_TOUCH_MOUSEID marks events
    // that SDL derives from a finger.
    void pushMouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = view->getWindowId();
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&e);
    }
    // buttons is the mask of buttons held during the motion; 0 means the pointer only hovers.
    void pushMouseMotion(int x, int y, Uint32 buttons, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = view->getWindowId();
        e.motion.which = which;
        e.motion.state = buttons;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    // x and y are fractions of the window from 0 to 1, not pixels: 0.25 of 360 is window pixel 90,
    // which is design x 180.
    void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = view->getWindowId();
        SDL_PushEvent(&e);
    }
    void pushKey(Uint32 type, SDL_Keycode key, bool repeat = false)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = view->getWindowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    std::vector<TouchRecord> seen;
    // The flag is true for a press and false for a release.
    std::vector<std::pair<engine::KeyCode, bool>> keys;
};

TEST_F(SdlInputTest, MouseDragIsTouchZeroInDesignSpace)
{
    pushMouseMotion(10, 10, 0); // hovering is no touch
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 90, 320);
    pushMouseMotion(100, 300, SDL_BUTTON_LMASK);
    step();
    pushMouseMotion(120, 280, SDL_BUTTON_LMASK);
    pushMouseButton(SDL_MOUSEBUTTONUP, 120, 280);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 50, 50, 0, SDL_BUTTON_RIGHT); // only the left button touches
    step();

    // Must stop on a wrong count, because the loop uses the index into seen for two arrays of
    // four. Four is one press, two moves and one release; the hover and the right button add
    // nothing.
    ASSERT_EQ(seen.size(), 4u);
    const char* phases[] = {"began", "moved", "moved", "ended"};
    const engine::Vec2 where[] = {{180, 640}, {200, 680}, {240, 720}, {240, 720}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, phases[i]) << i;
        EXPECT_EQ(seen[i].id, 0) << i;
        EXPECT_NEAR(seen[i].location.x, where[i].x, 0.01f) << i;
        EXPECT_NEAR(seen[i].location.y, where[i].y, 0.01f) << i;
    }
}

TEST_F(SdlInputTest, FingersAreTouchesOfTheirOwnAndTheirMouseCopiesAreSkipped)
{
    pushFinger(SDL_FINGERDOWN, 501, 0.25f, 0.5f);
    // What SDL makes up for the same contact when it emulates the mouse.
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 90, 320, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERDOWN, 502, 0.75f, 0.25f);
    pushFinger(SDL_FINGERMOTION, 501, 0.25f, 0.25f);
    pushMouseMotion(90, 160, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERUP, 501, 0.25f, 0.25f);
    pushMouseButton(SDL_MOUSEBUTTONUP, 90, 160, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERMOTION, 999, 0.5f, 0.5f); // a finger never pressed
    step();
    // Finger 502 is still down and holds id 2, while 501 was lifted in the frame before, so id 1
    // is the lowest free one.
    pushFinger(SDL_FINGERDOWN, 503, 0.5f, 0.5f); // takes the freed id
    step();

    // Four records from the first frame and one from the second; the mouse copies and finger 999
    // leave none.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].phase, "began");
    EXPECT_EQ(seen[0].id, 1);
    EXPECT_NEAR(seen[0].location.x, 180.0f, 0.01f);
    EXPECT_NEAR(seen[0].location.y, 640.0f, 0.01f);
    EXPECT_EQ(seen[1].phase, "began");
    EXPECT_EQ(seen[1].id, 2);
    EXPECT_NEAR(seen[1].location.x, 540.0f, 0.01f);
    EXPECT_NEAR(seen[1].location.y, 960.0f, 0.01f);
    EXPECT_EQ(seen[2].phase, "moved");
    EXPECT_EQ(seen[2].id, 1);
    EXPECT_EQ(seen[3].phase, "ended");
    EXPECT_EQ(seen[3].id, 1);
    EXPECT_EQ(seen[4].phase, "began");
    EXPECT_EQ(seen[4].id, 1);
    for (const TouchRecord& r : seen) {
        EXPECT_NE(r.id, 0) << "a finger also arrived as the mouse";
    }
}

TEST_F(SdlInputTest, EscapeAndBackspaceAreTheBackKeyPressedAndReleased)
{
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, true); // auto-repeat is not a second press
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_a);
    pushKey(SDL_KEYUP, SDLK_a);
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    pushKey(SDL_KEYUP, SDLK_BACKSPACE);
    step();

    // Comparing the whole list also shows that the repeat and the letter add nothing: seven events
    // give four entries.
    const std::vector<std::pair<engine::KeyCode, bool>> expected = {
        {engine::KeyCode::Back, true},
        {engine::KeyCode::Back, false},
        {engine::KeyCode::Back, true},
        {engine::KeyCode::Back, false},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(SdlInputTest, ClosingTheWindowEndsTheDirector)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = view->getWindowId();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    // The close event is only queued so far, so the director must not be ending before a frame
    // handles it.
    EXPECT_FALSE(engine::Director::getInstance().isEnding());
    step();
    EXPECT_TRUE(view->shouldClose());
    EXPECT_TRUE(engine::Director::getInstance().isEnding());
}

} // namespace
