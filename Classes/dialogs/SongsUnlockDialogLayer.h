#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

#include <functional>

namespace engine {
class Node;
}

// Unlocks a locked song: by coins (Yes buys it when the coins reach the
// price) or, for a level song, only the level it needs. The pop animation.
class SongsUnlockDialogLayer : public BaseDialogLayer {
public:
    // true after a purchase (before the dialog closes), false when coins are short.
    std::function<void(bool)> resultCallback;

    static SongsUnlockDialogLayer* create(int song);
    void backClick() override;
    bool init(int song);

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

private:
    void buy();

    engine::Node* root_ = nullptr;
    engine::Widget* yesButton_ = nullptr;
    engine::Widget* noButton_ = nullptr;
    engine::Widget* closeButton_ = nullptr;
    engine::Widget* okButton_ = nullptr;
    int song_ = 0;
    bool closing_ = false;
};
