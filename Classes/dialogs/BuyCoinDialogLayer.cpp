/*
 * Builds a small dialog from a layout and ties its video button to the ad manager's readiness
 * reports. Both buttons share buttonTouch, which leads either to backClick or to the ad. The ad
 * listener is registered under this object's address and captures it, so it must be removed before
 * the object goes away.
 */
#include "dialogs/BuyCoinDialogLayer.h"

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/AdMobManager.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

using namespace engine;

BuyCoinDialogLayer* BuyCoinDialogLayer::create()
{
    return createRef<BuyCoinDialogLayer>();
}

BuyCoinDialogLayer::~BuyCoinDialogLayer()
{
    // A dialog freed without ever leaving the screen still gives up its slot.
    AdMobManager::getInstance()->removeVideoAdIsLoadedListener(this);
}

bool BuyCoinDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    rootNode = loadLayout("buyCoinsDialogLayer.csb");
    Node* bg = panel_;
    if (bg) {
        closeButton = bg->getChildByName<Button>("closeButton");
        videoButton = bg->getChildByPath<Button>("videoFrame/button");
        if (Node* tip = bg->getChildByName("tipText")) {
            tip->removeFromParent();
        }
    }
    for (Button* button : {closeButton, videoButton}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }
    // Registered after the button lookup, so a report can act on videoButton whenever it arrives.
    // The trailing this is the key that onExit and the destructor pass to remove it.
    AdMobManager::getInstance()->setVideoAdIsLoadedListener([this](bool loaded) { onVideoAdLoaded(loaded); },
                                                            this);
    if (bg) {
        SetLanguageText(bg->getChildByName<Text>("text_title"), "", -1);
    }
    if (videoButton) {
        SetLanguageText(videoButton->getChildByName<Text>("text"), "", 80.0f);
    }
    runBounceOpen();
    return true;
}

void BuyCoinDialogLayer::onExit()
{
    AdMobManager::getInstance()->removeVideoAdIsLoadedListener(this);
    Manager::hideLoading();
    BaseDialogLayer::onExit();
}

// White leaves the button's picture in its own colours, 150 grey darkens it. Until the first
// report the button keeps the state the layout gave it.
void BuyCoinDialogLayer::onVideoAdLoaded(bool loaded)
{
    if (!videoButton) {
        return;
    }
    videoButton->setEnabled(loaded);
    videoButton->setColor(loaded ? Color3B(255, 255, 255) : Color3B(150, 150, 150));
}

void BuyCoinDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) {
        return;
    }
    // Just BEGAN is handled here; the later events of the same press still go to
    // HandleButtonPress, which holds the action that shows the ad.
    if (button == videoButton && type == Widget::TouchEventType::BEGAN) {
        // The video button dims at once, not by a fade.
        Manager::playButtonClickSoundEffect();
        button->setOpacity(100);
        return;
    }
    HandleButtonPress(button, type, [this, button] {
        if (button == closeButton) {
            backClick();
        } else if (button == videoButton) {
            AdMobManager::getInstance()->showVideoAd();
        }
    });
}

void BuyCoinDialogLayer::backClick()
{
    // Latched before the notification, so a repeated or nested call neither notifies the opener
    // twice nor starts a second closing animation.
    if (isClosing) {
        return;
    }
    isClosing = true;
    notifyClosed();
    runBounceClose();
}
