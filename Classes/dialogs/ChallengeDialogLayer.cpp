/*
 * Runs the entry dialog of the speed challenge. init() binds the layout, starts the online counter
 * and then shows either the ranking or the sign-in prompt, depending on whether ranking entries
 * exist. In the second case update() checks each frame until entries turn up and calls logined(),
 * which swaps the prompt for the list. Touches go through buttonTouch, where closing_ and started_
 * block further input once the dialog is on its way out. The data listener set in init() is
 * removed in onExit.
 */
#include "dialogs/ChallengeDialogLayer.h"

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/LeaderboardManager.h"
#include "state/GameDataManager.h"
#include "state/Manager.h"
#include "ui/LanguageText.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {

constexpr int kRankingEntries = 10;

// 5.25 becomes "5.250". Even the largest float printed this way stays well under 64 characters, so
// the text is not cut.
std::string threeDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// Fits a label by horizontal scale: a width of 300 against a limit of 210 gives 0.7. A label that
// fits is set back to 1, so an earlier squeeze does not linger when the text gets shorter.
void squeeze(Text* label, float maxWidth)
{
    if (!label) {
        return;
    }
    const float width = label->getContentSize().width;
    label->setScaleX(width > maxWidth ? maxWidth / width : 1.0f);
}

// Undoes the dimming to 150 that buttonTouch applies on BEGAN.
void fadeBack(Node* button)
{
    button->runAction(FadeIn::create(0.3f));
}

} // namespace

ChallengeDialogLayer* ChallengeDialogLayer::create()
{
    return createRef<ChallengeDialogLayer>();
}

// A number of zero or less marks an empty slot. init() and update() use a count above zero as the
// sign that a ranking can be shown.
int ChallengeDialogLayer::getSpeedRankNumber()
{
    int count = 0;
    for (int i = 0; i < kRankingEntries; ++i) {
        if (Manager::getSpeedRankingInfo(i).number > 0) {
            ++count;
        }
    }
    return count;
}

bool ChallengeDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    rankingShown_ = false;
    root_ = loadLayout("challengeDialogLayer.csb");
    Node* bg = panel_;
    // A layout without a panel is searched from its root instead; the lookups below use bg without
    // checking it.
    if (!bg) {
        bg = root_;
    }
    loginNode_ = bg->getChildByPath("frame/loginNode");
    challengeButton_ = bg->getChildByName<Widget>("challengeButton");
    closeButton_ = bg->getChildByName<Widget>("closeButton");
    loginButton_ = loginNode_ ? loginNode_->getChildByName<Widget>("loginButton") : nullptr;
    onlineText_ = bg->getChildByPath<Text>("title/numText");
    // The heading beside the count reads in the player's language like the rest of the dialog.
    SetLanguageText(bg->getChildByName<Text>("title"), "", -1.0f);
    rankingList_ = bg->getChildByPath<ListView>("frame/listView");
    for (Widget* button : {challengeButton_, closeButton_, loginButton_}) {
        if (button) {
            // The buttons are held as plain Widgets, so touch is switched on explicitly.
            button->setTouchEnabled(true);
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }

    if (auto* best = bg->getChildByPath<Text>("frame/frame/text")) {
        SetLanguageTextNoChangeStr(best, "", -1.0f);
        // The speed is stored in thousandths: 5250 reads as 5.250 tiles/s. The string is assembled
        // from translated pieces here, after the label's language setup.
        best->setString(Manager::getLanguageText("Your Best:", {}) + " " +
                        threeDecimals(static_cast<float>(Manager::getGameChallengeSpeed()) / 1000.0f) + " " +
                        Manager::getLanguageText("tiles/s", {}));
    }
    if (challengeButton_) {
        SetLanguageText(challengeButton_->getChildByName<Text>("text"), "", 300.0f);
    }
    if (onlineText_) {
        // The refresh comes before the delay, so the count is filled in when the action starts and
        // not five seconds later. The action runs on the label itself and ends with it.
        onlineText_->runAction(RepeatForever::create(
            Sequence::create(CallFunc::create([this] { refreshOnlineText(); }), DelayTime::create(5.0f))));
    }
    GameDataManager::getInstance()->setListener([this] { refreshOnlineText(); }, this);

    if (rankingList_) {
        rankingList_->setScrollBarColor(Color3B(248, 178, 29));
        rankingList_->setScrollBarWidth(4.0f);
        // The list's second item serves as the row template. The reference keeps it alive between
        // leaving the list and becoming the item model; without it, removal could free it.
        if (Widget* templateRow = rankingList_->getItem(1)) {
            RefPtr<Widget> keep(templateRow);
            templateRow->removeFromParentAndCleanup(false);
            SetLanguageText(templateRow->getChildByName<Text>("text"), "", 110.0f);
            rankingList_->setItemModel(templateRow);
        }
    }
    if (getSpeedRankNumber() > 0) {
        logined();
    } else {
        if (rankingList_) {
            rankingList_->setVisible(false);
        }
        if (loginNode_) {
            if (auto* first = loginNode_->getChildByName<Text>("text1")) {
                SetLanguageTextNoChangeStr(first, "", -1.0f);
                // The translation carries a %s for the service name. One without it is used
                // unchanged, since replacing at npos would throw.
                std::string wording = Manager::getLanguageText("After the login %s,", {});
                const size_t at = wording.find("%s");
                if (at != std::string::npos) {
                    wording.replace(at, 2, "Google Play");
                }
                first->setString(wording);
                squeeze(first, 550.0f);
            }
            SetLanguageText(loginNode_->getChildByName<Text>("text2"), "", 550.0f);
        }
        if (loginButton_) {
            if (auto* text = loginButton_->getChildByName<Text>("text")) {
                text->setString("Google Play");
            }
        }
    }
    // Needed for update() to be called, which is how a ranking that arrives while the dialog is
    // open gets noticed.
    scheduleUpdate();
    runPopOpen();
    return true;
}

// Shows the stored count with a random shift, drawn anew at each call. The floor of 1 keeps a
// small count from dropping to zero or below: 3 with a shift of -4 would be -1 and shows 1. A
// stored count of zero or less shows 0, with no shift.
void ChallengeDialogLayer::refreshOnlineText()
{
    const int online = GameDataManager::getInstance()->getGameData().online;
    const int shown = online > 0 ? std::max(1, online + randomInt(-5, 5)) : 0;
    if (onlineText_) {
        onlineText_->setString(std::to_string(shown));
    }
}

void ChallengeDialogLayer::logined()
{
    // Set first so that update() does not call this again on the next frame and append the same
    // rows twice.
    rankingShown_ = true;
    if (loginNode_) {
        loginNode_->removeFromParent();
    }
    // The login button belongs to the removed node, so both pointers are cleared; buttonTouch
    // compares against them later.
    loginNode_ = nullptr;
    loginButton_ = nullptr;
    if (!rankingList_) {
        return;
    }
    rankingList_->setVisible(true);
    for (int i = 0; i < kRankingEntries; ++i) {
        // Rows are added in ranking order up to the first empty slot, so a shorter ranking gives a
        // shorter list.
        const SpeedRankingInfo entry = Manager::getSpeedRankingInfo(i);
        if (entry.number <= 0) {
            break;
        }
        rankingList_->pushBackDefaultItem();
        const std::vector<Widget*> items = rankingList_->getItems();
        if (items.empty()) {
            break; // no row model in the layout
        }
        Widget* row = items.back();
        if (auto* number = row->getChildByName<Text>("numText")) {
            number->setString(std::to_string(entry.number));
        }
        if (auto* name = row->getChildByName<Text>("nameText")) {
            name->setString(entry.name);
            squeeze(name, 210.0f);
        }
        if (auto* speed = row->getChildByName<Text>("speedNumText")) {
            speed->setString(threeDecimals(static_cast<float>(entry.speed) / 1000.0f));
        }
        auto* picture = row->getChildByName<ImageView>("picture");
        if (picture && !entry.picturePath.empty()) {
            // The template's picture name is saved before loading, to have something to return to.
            // A loaded picture is scaled to 63 wide, whatever its own size: 126 gives 0.5.
            const std::string fallback = picture->getTextureName();
            picture->loadTexture(entry.picturePath, TextureResType::LOCAL);
            const float width = picture->getContentSize().width;
            if (picture->hasPicture() && width > 0.0f) {
                picture->setScale(63.0f / width);
            } else {
                picture->loadTexture(fallback,
                                     TextureResType::PLIST); // an unreadable file keeps the template's
            }
        }
        SetLanguageText(row->getChildByName<Text>("text"), "", 110.0f);
    }
}

void ChallengeDialogLayer::update(float)
{
    if (!rankingShown_ && getSpeedRankNumber() > 0) {
        logined();
    }
}

void ChallengeDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button || closing_ || started_) {
        return;
    }
    // The actions below can remove the button from the scene, and commonEnd still fades it
    // afterwards; this reference keeps it alive until the handler returns.
    RefPtr<Widget> keep(button);
    const auto commonEnd = [this, button] {
        fadeBack(button);
        if (button == challengeButton_) {
            Manager::playButtonClickSoundEffect();
        }
    };
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        // Close and login click on touch-down. The challenge button stays silent here and sounds
        // on release, from commonEnd or startChallenge.
        if (button == closeButton_ || button == loginButton_) {
            Manager::playButtonClickSoundEffect();
        }
        button->runAction(FadeTo::create(0.05f, 150));
        break;
    case Widget::TouchEventType::MOVED:
        break;
    case Widget::TouchEventType::CANCELED:
        commonEnd();
        break;
    case Widget::TouchEventType::ENDED:
        if (button == challengeButton_) {
            // On success startChallenge does its own sound and fade, so the early return skips
            // commonEnd and avoids a second click. On failure the dialog stays open and the opener
            // may offer lives.
            if (Manager::useLife(2)) {
                startChallenge(button);
                return;
            }
            Manager::displayMessage("Not enough life!");
            if (notEnoughLifeCallback) {
                notEnoughLifeCallback();
            }
        } else if (button == closeButton_) {
            backClick();
        } else if (button == loginButton_) {
            LeaderboardManager::getInstance()->login(LeaderboardManager::Platform::GamesService);
        }
        commonEnd();
        break;
    }
}

void ChallengeDialogLayer::startChallenge(Widget* button)
{
    started_ = true; // the scene changes at the end of the frame: one start, two lives
    Manager::playSoundEffect(QzSoundEffect::BUTTON_CLICK, false, 1.0f, 0.0f, 1.0f);
    Manager::goChallengeGameScene();
    fadeBack(button);
}

void ChallengeDialogLayer::backClick()
{
    if (closing_) {
        return;
    }
    // Also makes buttonTouch ignore touches during the closing animation.
    closing_ = true;
    notifyClosed();
    runPopClose();
}

void ChallengeDialogLayer::onExit()
{
    // The listener captures this object, so it goes before the dialog leaves the scene.
    GameDataManager::getInstance()->removeListener(this);
    BaseDialogLayer::onExit();
}
