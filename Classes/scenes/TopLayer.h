#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/Widget.h"

#include <functional>

namespace engine {
class Button;
class CountingText;
class Text;
} // namespace engine

// The player's bar on the menu and result scenes: level, lives and coins.
// The host scene sets the three button actions. The bar also adds EXP one
// level at a time and starts games after a short effect on the lives icon.
class TopLayer : public engine::Layer {
public:
    static constexpr float kGameStartDelay = 1.0f;

    static TopLayer* create();
    bool init() override;
    void update(float dt) override;

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    // Raises the level by at most one per call; the rest past the need is
    // kept as the new level's EXP.
    void addExp(float exp);
    // The lives-icon effect, then the game 1.0 s later. While one start is
    // pending a second request is ignored, so a double tap starts one game.
    void goGameScene(int song);
    void goChallengeGameScene();
    // Runs the lives-icon effect and returns the delay before the game starts.
    float goGameSceneAction();

    bool isGameStartPending() const { return gameStartPending_; }

    std::function<void()> levelClickCallback;
    std::function<void()> lifeClickCallback;
    std::function<void()> coinClickCallback;

private:
    void startAfterEffect(std::function<void()> start);
    void showLevel(int level);

    engine::Node* rootNode = nullptr;
    engine::Button* lvButton = nullptr;
    engine::Button* lifeButton = nullptr;
    engine::Button* coinButton = nullptr;
    engine::Text* lifeText = nullptr;
    engine::CountingText* coinText = nullptr;
    engine::Text* lvText = nullptr;
    int coinNumber = 0;
    bool gameStartPending_ = false;
};
