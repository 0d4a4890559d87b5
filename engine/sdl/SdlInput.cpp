/*
 * Turns each SDL event into a call on the touch tracker, the key dispatcher or the scroll view,
 * and reports whether it did. Positions go through output pixels on the way: mouse points are
 * scaled by the ratio of output to window, finger positions by the output size, and the view then
 * maps pixels to design coordinates. The geometry starts as 1 by 1, so it has to be set before
 * positions mean anything. A finger's id is kept from press to release, which is how its motion
 * and lift find the right touch.
 */
#include "engine/sdl/SdlInput.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>

namespace engine {

namespace {

// Finger ids start one above this, so the mouse and a finger never share a touch.
constexpr int kMouseTouchId = 0;
// Design units a list moves per wheel notch: about half a song row.
constexpr float kWheelStep = 100.0f;

bool isBackKey(SDL_Keycode key)
{
    return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

} // namespace

// Sizes stay at 1 or more because fromWindowPoints divides by the window size. An unknown window
// size takes the output's, which makes the scale 1: output 800 and window 0 give 800 / 800.
void SdlInput::setWindowGeometry(int outputWidth, int outputHeight, int windowWidth, int windowHeight)
{
    outputWidth_ = outputWidth > 0 ? outputWidth : 1;
    outputHeight_ = outputHeight > 0 ? outputHeight : 1;
    windowWidth_ = windowWidth > 0 ? windowWidth : outputWidth_;
    windowHeight_ = windowHeight > 0 ? windowHeight : outputHeight_;
}

Vec2 SdlInput::fromWindowPoints(const View& view, int x, int y) const
{
    const float px =
        static_cast<float>(x) * static_cast<float>(outputWidth_) / static_cast<float>(windowWidth_);
    const float py =
        static_cast<float>(y) * static_cast<float>(outputHeight_) / static_cast<float>(windowHeight_);
    return view.frameToDesign(Vec2(px, py));
}

Vec2 SdlInput::fromFinger(const View& view, float x, float y) const
{
    return view.frameToDesign(
        Vec2(x * static_cast<float>(outputWidth_), y * static_cast<float>(outputHeight_)));
}

// Device and finger form the key together, since two devices may use the same finger id. Only a
// press allocates; an unknown finger otherwise gets -1, and handle ignores it.
int SdlInput::touchIdFor(SDL_TouchID device, SDL_FingerID finger, bool allocate)
{
    const auto key = std::make_pair(device, finger);
    auto it = fingerIds_.find(key);
    if (it != fingerIds_.end()) {
        return it->second;
    }
    if (!allocate) {
        return -1;
    }
    // The lowest free id, so ids stay small like a phone's.
    int id = kMouseTouchId + 1;
    // With ids 1 and 3 in use, 1 is taken and the search stops at 2.
    while (std::any_of(fingerIds_.begin(), fingerIds_.end(),
                       [id](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    fingerIds_[key] = id;
    return id;
}

bool SdlInput::handle(const SDL_Event& event, const View& view)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return false;
        }
        touches_.press(kMouseTouchId, fromWindowPoints(view, event.button.x, event.button.y));
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK)) {
            return false;
        }
        touches_.move(kMouseTouchId, fromWindowPoints(view, event.motion.x, event.motion.y));
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return false;
        }
        touches_.release(kMouseTouchId, fromWindowPoints(view, event.button.x, event.button.y));
        return true;
    case SDL_FINGERDOWN: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
            return false;
        }
        const int id = touchIdFor(event.tfinger.touchId, event.tfinger.fingerId, true);
        touches_.press(id, fromFinger(view, event.tfinger.x, event.tfinger.y));
        return true;
    }
    case SDL_FINGERMOTION: {
        const int id = touchIdFor(event.tfinger.touchId, event.tfinger.fingerId, false);
        if (id < 0 || event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
            return false;
        }
        touches_.move(id, fromFinger(view, event.tfinger.x, event.tfinger.y));
        return true;
    }
    case SDL_FINGERUP: {
        const int id = touchIdFor(event.tfinger.touchId, event.tfinger.fingerId, false);
        if (id < 0 || event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
            return false;
        }
        // The id was copied out above, so the entry can go first; the next finger to land may then
        // take the same id.
        fingerIds_.erase(std::make_pair(event.tfinger.touchId, event.tfinger.fingerId));
        touches_.release(id, fromFinger(view, event.tfinger.x, event.tfinger.y));
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) {
            return false;
        }
#if SDL_VERSION_ATLEAST(2, 26, 0)
        const int x = event.wheel.mouseX, y = event.wheel.mouseY;
#else
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
#endif
        // A flipped wheel reports the opposite sign, so its -1 counts as one notch up, and the
        // list is given -100 either way.
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        // Wheel up shows what lies above: the content moves down.
        ScrollView::scrollWheelAt(Director::getInstance().getRunningScene(), fromWindowPoints(view, x, y),
                                  -kWheelStep * static_cast<float>(notches));
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key makes SDL send repeated presses; dropping them leaves one press and one
        // release per hold.
        if (!isBackKey(event.key.keysym.sym) || event.key.repeat) {
            return false;
        }
        EventKeyboard key(KeyCode::Back, event.type == SDL_KEYDOWN);
        dispatcher_.dispatchKeyboardEvent(key);
        return true;
    }
    default:
        return false;
    }
}

// With the map empty, fingers still on the screen find no id, so their later motion and lift are
// ignored until they press again.
void SdlInput::cancelAll()
{
    fingerIds_.clear();
    touches_.cancelAll();
}

} // namespace engine
