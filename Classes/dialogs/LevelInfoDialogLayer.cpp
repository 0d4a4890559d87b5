/*
 * Shows the player's level, EXP progress, level-up rewards and the next songs, all read once in
 * init from the player progress and the Manager tables. Nothing is refreshed later, so a change of
 * progress shows only in a newly created dialog. The close button and the back key both end in
 * backClick, where closing_ lets the closing run once.
 */
#include "dialogs/LevelInfoDialogLayer.h"

#include "engine/layout/LayoutReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "state/PlayerProgress.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include <string>

using namespace engine;

LevelInfoDialogLayer* LevelInfoDialogLayer::create()
{
    return createRef<LevelInfoDialogLayer>();
}

LevelInfoDialogLayer::~LevelInfoDialogLayer() = default;

namespace {

std::string times(int n)
{
    return "x" + std::to_string(n);
}

// The bar's fill; a level that needs no EXP shows full.
float expPercent(int have, int need)
{
    if (need <= 0) {
        return 100.0f;
    }
    // The casts come before the division to keep the fraction: 30 of 120 gives 0.25 and so 25,
    // where an integer division would give 0.
    return static_cast<float>(have) / static_cast<float>(need) * 100.0f;
}

} // namespace

bool LevelInfoDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    rootNode = loadLayout("levelInfoDialogLayer.csb");
    Node* bg = panel_;
    if (!bg) {
        return true; // an empty layout: nothing to show, the back key still closes it
    }
    closeButton = bg->getChildByName<Button>("closeButton");
    if (closeButton) {
        closeButton->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
    }
    auto* levelText = bg->getChildByName<Text>("text_leve");
    auto* progressBar = bg->getChildByPath<LoadingBar>("expBar/progressBar");
    auto* numText = bg->getChildByPath<Text>("expBar/numText");

    const int level = playerprogress::currentLevel();
    // Rewards and needed EXP come from the row of the current level, the songs further down from
    // the level after it. At level 4 the dialog shows the coins and lives of row 4 and the songs
    // of level 5.
    const PlayerLevel row = Manager::getPlayerLevelInfo(level);
    SetLanguageTextNoChangeStr(levelText, Manager::getLanguageText("LEVEL", {}) + " " + std::to_string(level),
                               220);

    const int exp = playerprogress::currentExp();
    if (progressBar) {
        progressBar->setScale9Enabled(true);
        progressBar->setCapInsets(Rect(10, 7, 12, 10));
        progressBar->setPercent(expPercent(exp, row.needExp));
    }
    if (numText) {
        numText->setString(std::to_string(exp) + "/" + std::to_string(row.needExp));
    }
    if (auto* coins = bg->getChildByName<Text>("coinNumText")) {
        coins->setString(times(row.coins));
    }
    if (auto* lives = bg->getChildByName<Text>("lifeNumText")) {
        lives->setString(times(row.lives));
    }

    const std::vector<SongBasicInfo> songs = Manager::getSongBaseInfos(level + 1);
    for (size_t i = 1; i <= 3; ++i) {
        auto* songText = bg->getChildByName<Text>("songText" + std::to_string(i));
        if (!songText) {
            continue;
        }
        // The text slots count from 1 and the songs from 0. With two songs, slots 1 and 2 show
        // songs[0] and songs[1], and slot 3 is removed. Songs after the third have no slot and are
        // not shown.
        if (i > songs.size()) {
            songText->removeFromParent();
            continue;
        }
        const SongBasicInfo& song = songs[i - 1];
        SetLanguageTextNoChangeStr(songText, std::to_string(song.id) + "." + song.name, 500);
        // Fewer than three songs are spread anew over the free height: one goes to 172, two go to
        // 182 and 110. Three or more keep the positions of the layout.
        if (songs.size() == 1) {
            songText->setPositionY(172);
        } else if (songs.size() == 2) {
            songText->setPositionY(i == 1 ? 182 : 110);
        }
    }
    SetLanguageText(bg->getChildByName<Text>("text"), "", -1);
    runBounceOpen();
    return true;
}

void LevelInfoDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    // The cast relies on this listener being attached to widgets only, as init does with the close
    // button.
    HandleButtonPress(static_cast<Widget*>(sender), type, [this] { backClick(); });
}

void LevelInfoDialogLayer::backClick()
{
    if (closing_) {
        return; // the button and the back key close it once
    }
    closing_ = true;
    notifyClosed();
    runBounceClose();
}
