#pragma once

#include "engine/audio/RecordingAudioPlayer.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/testing/FakeClock.h"
#include "engine/testing/HeadlessView.h"

#include <memory>
#include <string>

namespace engine {

class Node;
class Scene;

// Runs the engine frame by frame without a window, for tests of whole
// screens: a fresh director with a 720 x 1280 design area, a fake clock,
// the null renderer, a recording effect player, a log capture and a fresh
// writable folder (so the key-value store starts empty). Input goes in
// through the view and is dispatched at the start of the next frame.
class HeadlessDriver {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit HeadlessDriver(const Size& frameSize = Size(720.0f, 1280.0f),
                            const Size& designSize = Size(720.0f, 1280.0f));
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Steps `frames` frames of `dt` seconds; the fake clock follows.
    void step(int frames = 1, float dt = kFrame);
    void stepSeconds(float seconds, float dt = kFrame);
    // Runs the scene as the first one and steps one frame so it is on screen.
    void runScene(Scene* scene);

    // Touches in design space; each call is dispatched at the next frame.
    void press(const Vec2& location, int id = 0);
    void move(const Vec2& location, int id = 0);
    void release(const Vec2& location, int id = 0);
    // Dispatches the input queued so far now, between frames, as the desktop
    // loop does with input that arrives while it waits; the next frame then
    // runs as usual. True when anything was dispatched.
    bool dispatchNow();
    // Press, one frame, release, one frame.
    void tap(const Vec2& location, int id = 0);
    // Press at `from`, `steps` moves (one frame each) to `to`, release.
    void drag(const Vec2& from, const Vec2& to, int steps = 5, int id = 0);
    // The back key, pressed and released, then one frame.
    void backKey();

    Scene* runningScene() const;
    // The screen's own layer: the first child of the running scene (a scene
    // change wraps the screen's layer in an unnamed scene).
    Node* screenLayer() const;
    // Follows "a/b/c" through direct children from the running scene, or,
    // when the scene has no such path, from the screen's layer.
    Node* find(const std::string& path) const;
    template <typename T> T* find(const std::string& path) const { return dynamic_cast<T*>(find(path)); }

    // The world position of a node's centre (its content box), where a
    // finger touching it would land.
    static Vec2 worldCentre(const Node& node);
    // Taps, presses or releases the node at `path` at its world centre; false
    // (and nothing sent) when the path finds nothing.
    bool tapNode(const std::string& path, int id = 0);
    bool pressNode(const std::string& path, int id = 0);
    bool releaseNode(const std::string& path, int id = 0);
    // Presses the node, steps `seconds`, releases where it was pressed.
    bool holdNode(const std::string& path, float seconds, int id = 0);
    // Presses at `location`, steps `seconds`, releases there, one frame.
    void hold(const Vec2& location, float seconds, int id = 0);

    HeadlessView& view() { return *view_; }
    FakeClock& clock() { return *clock_; }
    LogCapture& logs() { return logs_; }
    RecordingAudioPlayer& sounds() { return *sounds_; }
    // The writable folder of this run, removed with the driver.
    const std::string& writablePath() const { return writablePath_; }

private:
    RefPtr<HeadlessView> view_;
    std::shared_ptr<FakeClock> clock_;
    std::shared_ptr<RecordingAudioPlayer> sounds_;
    std::string writablePath_;
    LogCapture logs_;
};

} // namespace engine
