/*
 * Offers a paid continue against a running clock. init() starts three kinds of timed action: the
 * digit changes, the ring sweep that ends in backClick, and a plain timer in place of a missing
 * ring. Cancel, time-out and the back key all meet in backClick, while a paid continue goes
 * through continueWithCoins; both finish in close(), which runs its body once. Choosing coins or
 * the video stops the clock, and nothing here restarts it.
 */
#include "dialogs/ContinueGameDialogLayer.h"

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/AdMobManager.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

using namespace engine;

namespace {
// The digit callbacks in init() compute 8 - i, so that literal has to match this value.
constexpr float kCountdownSeconds = 8.0f;
}

ContinueGameDialogLayer* ContinueGameDialogLayer::create(int continueCount)
{
    return createRef<ContinueGameDialogLayer>(continueCount);
}

ContinueGameDialogLayer::~ContinueGameDialogLayer()
{
    // A dialog freed without ever leaving the screen still gives up its slot.
    AdMobManager::getInstance()->removeVideoAdIsLoadedListener(this);
}

bool ContinueGameDialogLayer::init(int count)
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    // Stored before the price label is filled, since getPrice() reads it: a count of 2 shows "x
    // 300".
    continueCount = count;
    rootNode = loadLayout("continueGameDialogLayer.csb");
    shelterLayer = shelter_;
    cancelButton = rootNode->getChildByPath<Button>("bg/cancelButton");
    continueButton = rootNode->getChildByPath<Button>("bg/continueButton");
    videoButton = rootNode->getChildByName<Button>("videoFrame");
    Node* timeBg = rootNode->getChildByPath("bg/timeProgressBg");
    countdownText = timeBg ? timeBg->getChildByName<Text>("numText") : nullptr;

    if (timeBg) {
        if (Sprite* ringSprite = Sprite::createWithSpriteFrameName("time_ui_number_background_1.png")) {
            countdownRing = ProgressTimer::create(ringSprite);
        }
        if (countdownRing) {
            // The ring is drawn from the background's own picture: the
            // background dims (not its children), so the sweep shows.
            timeBg->setCascadeColorEnabled(false);
            timeBg->setColor(Color3B(120, 120, 120));
            countdownRing->setType(ProgressTimer::Type::Radial);
            countdownRing->setMidpoint(Vec2(0.5f, 0.5f));
            const Size size = timeBg->getContentSize();
            countdownRing->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
            timeBg->addChild(countdownRing);
            if (countdownText) {
                // The opaque ring came after the digit: the digit must stay on top.
                countdownText->setLocalZOrder(countdownRing->getLocalZOrder() + 1);
            }
        }
    }

    for (Button* button : {cancelButton, continueButton, videoButton}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }
    AdMobManager::getInstance()->setVideoAdIsLoadedListener([this](bool loaded) { onVideoAdLoaded(loaded); },
                                                            this);

    if (auto* price = rootNode->getChildByPath<Text>("bg/continueButton/numText")) {
        price->setString("x " + std::to_string(getPrice()));
    }

    if (countdownText) {
        countdownText->setString(std::to_string(static_cast<int>(kCountdownSeconds)));
        // One delayed action per digit: i = 1 shows 7 after one second, i = 7 shows 1 after seven.
        // Zero is not shown, as the time-out comes at eight. The actions run on the label, so
        // stopping the label's actions cancels those still waiting.
        for (int i = 1; i < static_cast<int>(kCountdownSeconds); ++i) {
            countdownText->runAction(
                Sequence::create(DelayTime::create(static_cast<float>(i)),
                                 CallFunc::create([this, i] { showCountdownDigit(8 - i); })));
        }
    }
    if (countdownRing) {
        countdownRing->runAction(Sequence::create(ProgressFromTo::create(kCountdownSeconds, 0.0f, 100.0f),
                                                  CallFunc::create([this] { backClick(); })));
    } else {
        // Without the ring the time-out still gives up on the player's behalf.
        runAction(Sequence::create(DelayTime::create(kCountdownSeconds),
                                   CallFunc::create([this] { backClick(); })));
    }

    SetLanguageText(rootNode->getChildByPath<Text>("bg/text"), "", 600.0f);
    SetLanguageText(rootNode->getChildByPath<Text>("bg/cancelButton/text"), "", 230.0f);
    SetLanguageText(rootNode->getChildByPath<Text>("videoFrame/text"), "", 270.0f);

    runBounceOpen();
    if (videoButton) {
        // This button lies outside bg and gets its own entrance. It is hidden and raised by 150,
        // then after 0.2 s appears and slides down by the same 150, ending where the layout placed
        // it.
        videoButton->setVisible(false);
        videoButton->setPositionY(videoButton->getPositionY() + 150.0f);
        videoButton->runAction(Sequence::create(DelayTime::create(0.2f), Show::create(),
                                                MoveBy::create(0.2f, Vec2(0.0f, -150.0f))));
    }
    return true;
}

void ContinueGameDialogLayer::onExit()
{
    // The listener captures this object and is keyed by it, so it is dropped before the base class
    // handles the exit.
    AdMobManager::getInstance()->removeVideoAdIsLoadedListener(this);
    BaseDialogLayer::onExit();
}

// Greys out and disables the button while no video is ready. A report can still arrive during
// closing and enable it again; the isClosing check in buttonTouch then stops the tap.
void ContinueGameDialogLayer::onVideoAdLoaded(bool loaded)
{
    if (!videoButton) {
        return;
    }
    videoButton->setEnabled(loaded);
    videoButton->setColor(loaded ? Color3B(255, 255, 255) : Color3B(150, 150, 150));
}

void ContinueGameDialogLayer::showCountdownDigit(int digit)
{
    if (countdownText) {
        countdownText->setString(std::to_string(digit));
    }
}

// Covers both forms of the time-out: the ring's sweep and the fallback timer on the dialog itself.
// That last call stops every action on the dialog, so it must run before a closing animation is
// started.
void ContinueGameDialogLayer::stopCountdown()
{
    if (countdownText) {
        countdownText->stopAllActions();
    }
    if (countdownRing) {
        countdownRing->stopAllActions();
    }
    stopAllActions();
}

void ContinueGameDialogLayer::backClick()
{
    if (isClosing) {
        return;
    }
    // The cancel callback runs before close() notifies the opener, and from a copy, so it may
    // reset the member. If it closes the dialog itself, the close() below returns at once.
    if (cancelCallback) {
        const auto callback = cancelCallback;
        callback();
    }
    close();
}

void ContinueGameDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Node*>(sender);
    if (!button || isClosing) {
        return;
    }
    HandleButtonPress(button, type, [this, button] {
        if (button == cancelButton) {
            backClick();
        } else if (button == continueButton) {
            continueWithCoins();
        } else if (button == videoButton) {
            // Stopped first, so the time-out cannot give up the game while the video plays.
            stopCountdown();
            AdMobManager::getInstance()->showVideoAd();
        }
    });
}

// Too few coins report false and leave the dialog open with the clock stopped, so the player can
// still pick another button. A balance equal to the price is enough: 100 coins pay for the first
// continue, at count 0. The coins are taken before the callback reports true, so it sees the new
// balance.
void ContinueGameDialogLayer::continueWithCoins()
{
    stopCountdown();
    const int price = getPrice();
    if (Manager::getCoinNumber() < price) {
        if (continueCallback) {
            const auto callback = continueCallback;
            callback(false);
        }
        return;
    }
    Manager::addCoinNumber(-price);
    if (continueCallback) {
        const auto callback = continueCallback;
        callback(true);
    }
    Manager::addAchievementCollectNumber(AchievementType::CONTINUE_GAME, 1);
    close();
}

void ContinueGameDialogLayer::close()
{
    if (isClosing) {
        return;
    }
    // Set before the notification, so a close() or backClick() called from there returns without
    // effect.
    isClosing = true;
    for (Button* button : {cancelButton, continueButton, videoButton}) {
        if (button) {
            button->setEnabled(false);
        }
    }
    // The opener may drop its reference when notified; this one keeps the dialog alive for the
    // steps that follow.
    RefPtr<ContinueGameDialogLayer> self(this);
    notifyClosed();
    // Comes before runBounceClose, because it would otherwise cancel closing actions running on
    // the dialog.
    stopCountdown();
    // Being outside bg, the video button gets a fade of its own.
    if (videoButton) {
        videoButton->runAction(FadeOut::create(0.1f));
    }
    runBounceClose();
}
