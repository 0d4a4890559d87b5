/*
 * Sells life packs from a fixed price table. init() binds three layout buttons by index,
 * buttonTouch maps the touched button back to that index, and buyPack checks the balance and books
 * the trade. A purchase leaves the dialog open, so several packs can be bought in a row; backClick
 * does the closing.
 */
#include "dialogs/BuyLifeDialogLayer.h"

#include "engine/layout/LayoutReader.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

using namespace engine;

BuyLifeDialogLayer* BuyLifeDialogLayer::create()
{
    return createRef<BuyLifeDialogLayer>();
}

bool BuyLifeDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    rootNode = loadLayout("buyLifeDialogLayer.csb");
    Node* bg = panel_;
    if (bg) {
        closeButton = bg->getChildByName<Button>("closeButton");
        // Layout names count from 1 and the array from 0: buyFrame1 becomes packButtons[0] and
        // sells kPacks[0]. The frames must therefore stay in the table's order.
        for (int i = 0; i < 3; ++i) {
            packButtons[i] = bg->getChildByPath<Button>("buyFrame" + std::to_string(i + 1) + "/button");
        }
    }
    for (Button* button : {closeButton, packButtons[0], packButtons[1], packButtons[2]}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }
    if (auto* title = bg ? bg->getChildByName<Text>("text_title") : nullptr) {
        SetLanguageText(title, "", -1);
        const float width = title->getContentSize().width;
        // Long translations are narrowed, not cut: a title 275 wide gets scale 0.8 and fits 220.
        // Shorter ones keep their scale.
        if (width > 220.0f) {
            title->setScaleX(220.0f / width);
        }
    }
    runBounceOpen();
    return true;
}

void BuyLifeDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) {
        return;
    }
    HandleButtonPress(button, type, [this, button] {
        if (button == closeButton) {
            backClick();
            return;
        }
        for (int i = 0; i < 3; ++i) {
            if (button == packButtons[i]) {
                buyPack(kPacks[i]);
            }
        }
    });
}

// A balance equal to the price is enough: 220 coins buy the first pack and leave 0. The callback
// is copied before the call, so it may clear or replace the member while running.
void BuyLifeDialogLayer::buyPack(const Pack& pack)
{
    if (Manager::getCoinNumber() < pack.price) {
        Manager::displayMessage("Not enough coins!");
        if (notEnoughCoinsCallback) {
            const auto callback = notEnoughCoinsCallback;
            callback();
        }
        return;
    }
    {
        // The group object lives just for this block, so the coin, life and achievement changes
        // all fall inside it and it ends before the message is shown.
        engine::UserDefault::WriteGroup purchase(engine::UserDefault::getInstance());
        Manager::addCoinNumber(-pack.price);
        Manager::addLifeNumber(pack.lives);
        Manager::addAchievementCollectNumber(AchievementType::BUY_LIFE, pack.lives);
    }
    Manager::displayMessage("Buy success!");
}

void BuyLifeDialogLayer::backClick()
{
    if (isClosing) {
        return; // the close button and the back key close it once
    }
    isClosing = true;
    notifyClosed();
    runBounceClose();
}
