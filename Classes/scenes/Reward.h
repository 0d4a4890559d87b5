#pragma once

#include "engine/ui/Widget.h"
#include "scenes/BaseFunction.h"

class RewardTableViewLayer;

namespace engine {
class Button;
class Scene;
} // namespace engine

// The achievements: the achievement list over the bubbles, back to the
// main scene by its button or the back key.
class Reward : public BaseFunction {
public:
    static engine::Scene* createScene();
    static Reward* create();
    bool init() override;
    void onExit() override;
    void backClick() override;

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

private:
    engine::Node* rootNode = nullptr;
    RewardTableViewLayer* rewardTableView = nullptr;
    engine::Button* backButton = nullptr;
};
