#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

namespace engine {
class Button;
}

// The player's level, the EXP bar towards the next level, the rewards of
// the next level-up and up to three songs it unlocks.
class LevelInfoDialogLayer : public BaseDialogLayer {
public:
    static LevelInfoDialogLayer* create();
    bool init() override;
    ~LevelInfoDialogLayer() override;

    void backClick() override;
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

private:
    engine::Node* rootNode = nullptr;
    engine::Button* closeButton = nullptr;
    bool closing_ = false;
};
