#pragma once

#include "engine/ui/Widget.h"
#include "ui/BaseDialogLayer.h"

#include <functional>

namespace engine {
class Button;
} // namespace engine

// Sells lives for coins in three packs; with too few coins it says so and
// asks its opener for the coins dialog.
class BuyLifeDialogLayer : public BaseDialogLayer {
public:
    struct Pack {
        int price;
        int lives;
    };
    static constexpr Pack kPacks[3] = {{220, 5}, {430, 10}, {850, 20}};

    static BuyLifeDialogLayer* create();
    bool init() override;
    void backClick() override;
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type);

    // May stay empty (the result scene sets none).
    std::function<void()> notEnoughCoinsCallback;

private:
    void buyPack(const Pack& pack);

    engine::Node* rootNode = nullptr;
    engine::Button* closeButton = nullptr;
    engine::Button* packButtons[3] = {nullptr, nullptr, nullptr};
    bool isClosing = false;
};
