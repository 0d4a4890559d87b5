#pragma once

#include "ui/BaseDialogLayer.h"

#include <functional>

namespace engine {
class Text;
} // namespace engine

// The overlay celebrating a battle's final result; it closes itself after
// 2.2 s (or on the back key) and then leads on through its callback.
class BattleWinDialogLayer : public BaseDialogLayer {
public:
    static constexpr float kShowTime = 2.2f;

    static BattleWinDialogLayer* create();
    bool init() override;
    void backClick() override;

    // The banner's line: the win only for the player the final result puts
    // first with a gain, the consolation for everyone else.
    void showOutcome(bool won);

    std::function<void()> callback;

private:
    engine::Node* root_ = nullptr;
    engine::Text* bannerText_ = nullptr;
    bool closed_ = false;
};
