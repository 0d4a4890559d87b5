#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

namespace engine {
class Button;
} // namespace engine

// Free coins for a rewarded video; the video button is live only while a
// video is ready.
class BuyCoinDialogLayer : public BaseDialogLayer {
public:
    static BuyCoinDialogLayer* create();
    ~BuyCoinDialogLayer() override;
    void onExit() override;
    bool init() override;
    void backClick() override;
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

private:
    void onVideoAdLoaded(bool loaded);

    engine::Node* rootNode = nullptr;
    engine::Button* closeButton = nullptr;
    engine::Button* videoButton = nullptr;
    bool isClosing = false;
};
