#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

#include <functional>

namespace engine {
class Label;
class Layout;
} // namespace engine

// The modal dialog of a paused tile game: resume (with a 3-2-1 countdown
// once the game has started), restart, or back to the last menu scene.
class PauseDialogLayer : public BaseDialogLayer {
public:
    static PauseDialogLayer* create();
    ~PauseDialogLayer() override;
    bool init() override;
    void backClick() override;

    // Shown at once, without the opening animation (the home key).
    void showImmediately();
    void setIsStartGame(bool started) { isStartGame = started; }
    bool getIsStartGame() const { return isStartGame; }
    bool getIsResuming() const { return isResuming; }
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    std::function<void()> resumeCallback;

private:
    void nextCountdownDigit(engine::Label* label, const char* digit);
    void finishResume();
    void restart();
    void backToMenu();

    engine::Node* rootNode = nullptr;
    engine::Node* shelterLayer = nullptr;
    engine::Layout* resumeButton = nullptr;
    engine::Layout* restartButton = nullptr;
    engine::Layout* backButton = nullptr;
    bool isResuming = false;
    bool isStartGame = true;
};
