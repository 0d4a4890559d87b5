#pragma once

#include "engine/input/TouchTracker.h"

#include <SDL.h>

#include <map>
#include <utility>

namespace engine {

class EventDispatcher;
class View;

// Turns SDL input events into the engine's touches and keys: the left mouse
// button is touch 0, each finger of a touch screen a touch of its own
// (ids from 1), and Escape, Backspace and the browser-back key are the back
// key, dispatched on press and on release. Mouse events SDL makes up from
// fingers (and fingers it makes up from the mouse) are skipped, so one
// contact never arrives twice. The mouse wheel scrolls the list under the
// pointer.
class SdlInput {
public:
    explicit SdlInput(EventDispatcher& dispatcher) : dispatcher_(dispatcher), touches_(dispatcher) {}

    // Where window points land on the view: the output size in pixels and
    // the window size in points (they differ on high-density screens).
    void setWindowGeometry(int outputWidth, int outputHeight, int windowWidth, int windowHeight);

    // True when the event was input and has been dispatched.
    bool handle(const SDL_Event& event, const View& view);
    // The window lost the touches (hidden, minimised).
    void cancelAll();

    EventDispatcher& dispatcher() const { return dispatcher_; }

private:
    Vec2 fromWindowPoints(const View& view, int x, int y) const;
    Vec2 fromFinger(const View& view, float x, float y) const;
    int touchIdFor(SDL_TouchID device, SDL_FingerID finger, bool allocate);

    EventDispatcher& dispatcher_;
    TouchTracker touches_;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingerIds_;
    int outputWidth_ = 1;
    int outputHeight_ = 1;
    int windowWidth_ = 1;
    int windowHeight_ = 1;
};

} // namespace engine
