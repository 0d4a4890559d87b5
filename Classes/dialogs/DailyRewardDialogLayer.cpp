/*
 * Builds a popup that shows the coins for the sign-in day and the length of the streak, and pays
 * out through a single button. init fills the texts and hooks the button, whose touches pass
 * through buttonTouch to HandleButtonPress; the click action given there signs in and then calls
 * backClick. A back key press goes straight to backClick, so it closes without signing in.
 */
#include "dialogs/DailyRewardDialogLayer.h"

#include "engine/layout/LayoutReader.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

using namespace engine;

DailyRewardDialogLayer* DailyRewardDialogLayer::create()
{
    return createRef<DailyRewardDialogLayer>();
}

bool DailyRewardDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    root_ = loadLayout("dailyRewardDialogLayer.csb");
    Node* bg = panel_;
    // A layout without a panel falls back to its root, so the lookups below still have a parent to
    // search.
    if (!bg) {
        bg = root_;
    }
    getButton_ = bg->getChildByName<Widget>("getButton");
    // The heading reads in the player's language like the rest of the dialog.
    SetLanguageText(bg->getChildByName<Text>("title"), "", 500.0f);
    SetLanguageTextNoChangeStr(bg->getChildByName<Text>("numText"),
                               "+" + std::to_string(Manager::getDailyRewardDayAwardCoinNumber(-1)), -1.0f);
    SetLanguageText(bg->getChildByName<Text>("contentText"),
                    Manager::formatWithNumber(Manager::getLanguageText("Consecutive sign in %d days.", {}),
                                              Manager::getCurContinuousDailyRewardDay()),
                    480.0f);
    SetLanguageText(bg->getChildByName<Text>("text"), "", 400.0f);
    if (getButton_) {
        SetLanguageText(getButton_->getChildByName<Text>("text"), "", -1.0f);
        getButton_->setTouchEnabled(true);
        getButton_->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
    }
    runBounceOpen();
    return true;
}

void DailyRewardDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    if (closing_ || sender != getButton_) {
        return; // one claim per dialog
    }
    HandleButtonPress(
        getButton_, type,
        [this] {
            Manager::signInDailyRewardDay();
            Manager::playSoundEffect(QzSoundEffect::END_GET_STAR, false, 1.0f, 0.0f, 1.0f);
            backClick();
        },
        false);
}

void DailyRewardDialogLayer::backClick()
{
    if (closing_) {
        return;
    }
    // Set before notifyClosed, so a second call that arrives during the notification or the
    // closing bounce returns at the guard above.
    closing_ = true;
    notifyClosed();
    runBounceClose();
}
