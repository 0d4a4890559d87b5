#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

#include <functional>
#include <vector>

namespace engine {
class Button;
}

// Shown on the result scene after a level-up: the new level, the coins and
// lives just paid, and up to three songs the new level unlocks, each with
// a play button.
class LevelUpDialogLayer : public BaseDialogLayer {
public:
    static LevelUpDialogLayer* create();
    bool init() override;
    ~LevelUpDialogLayer() override;

    void backClick() override;
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void playTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    // Set by the opener; both may stay empty.
    std::function<void()> noLifeCallback;
    // Receives the song's index in the song table.
    std::function<void(int)> playCallback;

private:
    engine::Node* rootNode = nullptr;
    engine::Button* collectButton = nullptr;
    bool closing_ = false;
};
