#pragma once

#include "engine/core/View.h"
#include "engine/input/Event.h"
#include "engine/input/TouchTracker.h"

#include <deque>
#include <memory>

namespace engine {

// A view without a window: input is queued by the test and dispatched at
// the start of the next frame, as a real window's events would be.
class HeadlessView : public View {
public:
    static HeadlessView* create(const Size& frameSize);

    // Design-space positions.
    void queuePress(int id, const Vec2& location);
    void queueMove(int id, const Vec2& location);
    void queueRelease(int id, const Vec2& location);
    void queueCancel(int id);
    void queueKey(KeyCode code, bool pressed);

    void pollEvents() override;
    void requestClose() { closeRequested_ = true; }
    bool shouldClose() const override { return closeRequested_; }

private:
    struct Pending {
        enum class Kind { Press, Move, Release, Cancel, Key } kind;
        int id = 0;
        Vec2 location;
        KeyCode key = KeyCode::None;
        bool pressed = false;
    };
    std::deque<Pending> pending_;
    std::unique_ptr<TouchTracker> touches_;
    bool closeRequested_ = false;
};

} // namespace engine
