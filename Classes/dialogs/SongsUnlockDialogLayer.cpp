/*
 * Asks whether to unlock a song and carries out the purchase. init reads the song's unlock type
 * and keeps either the single OK button, for a level condition, or the Yes and No pair, for a coin
 * price. Touches go through buttonTouch: Yes leads to buy, the other buttons to backClick. buy
 * reports its outcome through resultCallback, and closing_ blocks further touches once the dialog
 * is on its way out.
 */
#include "dialogs/SongsUnlockDialogLayer.h"

#include "engine/layout/LayoutReader.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "state/SongListOrder.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

using namespace engine;

namespace {

// Passes a missing button on as a null text, so callers need no check of their own before looking
// up the label.
Text* buttonText(Widget* button)
{
    return button ? button->getChildByName<Text>("text") : nullptr;
}

// Fills one "%d" and one "%s" of a translated wording; nothing else in it
// is read as a format, whatever the translation holds.
std::string fillNumberAndName(const std::string& wording, int number, const std::string& name)
{
    // The number goes in before the name, so a "%d" inside a song name stays plain text. With 5
    // and "Canon", "Need to reach %d level to unlock '%s'." becomes "Need to reach 5 level to
    // unlock 'Canon'."
    std::string text = Manager::formatWithNumber(wording, number);
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, name);
    }
    return text;
}

} // namespace

SongsUnlockDialogLayer* SongsUnlockDialogLayer::create(int song)
{
    return createRef<SongsUnlockDialogLayer>(song);
}

bool SongsUnlockDialogLayer::init(int song)
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    song_ = song;
    root_ = loadLayout("songUnlockDialogLayer.csb");
    // Buttons are looked up below the panel if the base dialog has one, otherwise directly below
    // the layout root.
    Node* bg = panel_;
    if (!bg) {
        bg = root_;
    }
    yesButton_ = bg->getChildByName<Widget>("yesButton");
    noButton_ = bg->getChildByName<Widget>("noButton");
    okButton_ = bg->getChildByName<Widget>("okButton");
    closeButton_ = bg->getChildByName<Widget>("closeButton");
    auto* content = bg->getChildByName<Text>("contentText");
    SetLanguageTextNoChangeStr(content, "", -1.0f);
    for (Widget* button : {yesButton_, noButton_, okButton_, closeButton_}) {
        if (button) {
            button->setTouchEnabled(true);
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }

    const SongBasicInfo info = Manager::getSongInfo(song);
    std::string text;
    if (info.unlockType == 0) {
        SetLanguageText(buttonText(okButton_), "", -1.0f);
        if (okButton_) {
            okButton_->setVisible(true); // the layout shows the coin buttons
        }
        // The loop takes the addresses of the members so that it can null them too: a removed
        // button must not stay behind as a pointer that buttonTouch compares with.
        for (Widget** button : {&yesButton_, &noButton_}) {
            if (*button) {
                (*button)->removeFromParent();
                *button = nullptr;
            }
        }
        text = fillNumberAndName(Manager::getLanguageText("Need to reach %d level to unlock '%s'.", {}),
                                 info.unlockValue, info.name);
    } else {
        SetLanguageText(buttonText(noButton_), "", -1.0f);
        SetLanguageText(buttonText(yesButton_), "", -1.0f);
        if (okButton_) {
            okButton_->removeFromParent();
            okButton_ = nullptr;
        }
        text = fillNumberAndName(Manager::getLanguageText("Do you spend %d coins to unlock '%s'?", {}),
                                 info.unlockValue, info.name);
    }
    if (content) {
        content->setString(text);
    }
    SetLanguageText(bg->getChildByName<Text>("title"), "", 450.0f);
    runPopOpen();
    return true;
}

void SongsUnlockDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    if (closing_) {
        return; // once closing, a second tap must not buy again
    }
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) {
        return;
    }
    // Members nulled in init cannot match here, because button is known to be non-null.
    if (button == closeButton_ || button == noButton_ || button == okButton_) {
        HandleButtonPress(button, type, [this] { backClick(); });
    } else if (button == yesButton_) {
        HandleButtonPress(button, type, [this] { buy(); });
    }
}

void SongsUnlockDialogLayer::buy()
{
    const int coins = Manager::getCoinNumber();
    const SongBasicInfo info = Manager::getSongInfo(song_);
    // This test comes before the price check, so a song that is already unlocked counts as a
    // success even when the coins would not reach.
    if (song_list::IsSongUnlocked(song_)) {
        // Already playable: nothing to pay for.
        if (resultCallback) {
            resultCallback(true);
        }
        backClick();
        return;
    }
    // Coins equal to the price are enough. When they are short the dialog stays open, and it is
    // left to the callback to react.
    if (coins < info.unlockValue) {
        if (resultCallback) {
            resultCallback(false);
        }
        return;
    }
    {
        // Never a song without its price paid, nor a price without the song.
        engine::UserDefault::WriteGroup purchase(engine::UserDefault::getInstance());
        Manager::unlockSong(song_);
        Manager::addCoinNumber(-Manager::getSongInfo(song_).unlockValue);
        Manager::addAchievementCollectNumber(AchievementType::USER_COIN_UNLOCK_SONGS, 1);
    }
    // The block above has ended by now, so the callback runs after the write group is closed and
    // finds the song unlocked and the coins taken.
    if (resultCallback) {
        resultCallback(true);
    }
    backClick();
    Manager::displayMessage("Unlock success!");
}

void SongsUnlockDialogLayer::backClick()
{
    if (closing_) {
        return;
    }
    // Set before notifyClosed, so a listener that calls backClick again returns at once.
    closing_ = true;
    notifyClosed();
    runPopClose();
}
