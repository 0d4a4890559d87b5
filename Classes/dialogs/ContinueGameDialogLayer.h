#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

#include <functional>

namespace engine {
class Button;
class ProgressTimer;
class Text;
} // namespace engine

// Offered after a miss: buy a continue for (n + 1) x 100 coins, watch a
// video to earn coins, or give up. Gives up by itself after 8 s.
class ContinueGameDialogLayer : public BaseDialogLayer {
public:
    static ContinueGameDialogLayer* create(int continueCount);
    ~ContinueGameDialogLayer() override;
    void onExit() override;
    void backClick() override;
    using BaseDialogLayer::init;
    virtual bool init(int continueCount);

    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void close();

    int getPrice() const { return (continueCount + 1) * 100; }
    bool getIsClosing() const { return isClosing; }

    // true after a paid continue, false when the coins are short.
    std::function<void(bool paid)> continueCallback;
    std::function<void()> cancelCallback;

private:
    void onVideoAdLoaded(bool loaded);
    void showCountdownDigit(int digit);
    void stopCountdown();
    void continueWithCoins();

    engine::Node* rootNode = nullptr;
    engine::Node* shelterLayer = nullptr;
    engine::Button* cancelButton = nullptr;
    engine::Button* continueButton = nullptr;
    engine::Button* videoButton = nullptr;
    engine::Text* countdownText = nullptr;
    engine::ProgressTimer* countdownRing = nullptr;
    int continueCount = 0;
    // Set as it closes: a later tap can neither charge nor cancel again.
    bool isClosing = false;
};
