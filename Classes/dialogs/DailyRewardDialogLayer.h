#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

namespace engine {
class Node;
}

// Today's sign-in reward: the streak day's coins and one claim button.
// The bounce animation; the back key closes it without a claim.
class DailyRewardDialogLayer : public BaseDialogLayer {
public:
    static DailyRewardDialogLayer* create();
    bool init() override;
    void backClick() override;

private:
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    engine::Node* root_ = nullptr;
    engine::Widget* getButton_ = nullptr;
    bool closing_ = false;
};
