/*
 * Celebrates a reached level: init plays the sound, shows the rewards of the finished level and
 * offers up to three new songs with play buttons. The collect button leads to backClick, while a
 * play button leads through playTouch to one of the two callbacks, which the opener sets after
 * create. The link between a button and its song is the button's tag, a position in the list of
 * songs for the current level.
 */
#include "dialogs/LevelUpDialogLayer.h"

#include "engine/layout/LayoutReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "parsers/StringReplace.h"
#include "state/LevelSongs.h"
#include "state/Manager.h"
#include "state/PlayerProgress.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include <string>

using namespace engine;

LevelUpDialogLayer* LevelUpDialogLayer::create()
{
    return createRef<LevelUpDialogLayer>();
}

LevelUpDialogLayer::~LevelUpDialogLayer() = default;

bool LevelUpDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    Manager::playSoundEffect(QzSoundEffect::END_UPGRADE, false, 1.0f, 0.0f, 1.0f);
    rootNode = loadLayout("levelUpDialogLayer.csb");
    Node* bg = panel_;
    if (!bg) {
        return true;
    }
    collectButton = bg->getChildByName<Button>("button_collect");
    if (collectButton) {
        collectButton->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
    }

    const int level = playerprogress::currentLevel();
    // The progress already stands at the new level, so the rewards are in the row before it: at
    // level 5 the coins and lives come from row 4.
    const PlayerLevel finished = Manager::getPlayerLevelInfo(level - 1);
    // The pattern is itself a language text, so a translation may put words around the number. For
    // the plain pattern "%d" and level 5 the result is "5".
    std::string levelText = Manager::getLanguageText("%d", {});
    myStringReplace(levelText, "%d", std::to_string(level));
    SetLanguageTextNoChangeStr(bg->getChildByName<Text>("text_leve"), levelText, -1);
    if (auto* coins = bg->getChildByName<Text>("coinNumText")) {
        coins->setString("x" + std::to_string(finished.coins));
    }
    if (auto* lives = bg->getChildByName<Text>("lifeNumText")) {
        lives->setString("x" + std::to_string(finished.lives));
    }

    const std::vector<SongBasicInfo> songs = Manager::getSongBaseInfos(level);
    for (size_t i = 1; i <= 3; ++i) {
        Node* frame = bg->getChildByName("songFrame" + std::to_string(i));
        if (!frame) {
            continue;
        }
        auto* songText = frame->getChildByName<Text>("songText");
        if (i > songs.size()) {
            if (songText) {
                songText->removeFromParent();
            }
            frame->setVisible(false); // an empty frame with a dead button would look playable
            continue;
        }
        if (auto* button = frame->getChildByName<Button>("button")) {
            // songFrame1 gets tag 0, songFrame2 tag 1 and so on. playTouch uses the tag as an
            // index into SongIndexesUnlockingAt, so that list and getSongBaseInfos must give the
            // songs of a level in the same order.
            button->setTag(static_cast<int>(i) - 1);
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { playTouch(sender, type); });
        }
        const SongBasicInfo& song = songs[i - 1];
        SetLanguageTextNoChangeStr(songText, std::to_string(song.id) + "." + song.name, 370);
        // One song is placed at 326.63, two at 386.63 and 282; three keep the positions of the
        // layout.
        if (songs.size() == 1) {
            frame->setPositionY(326.63f);
        } else if (songs.size() == 2) {
            frame->setPositionY(i == 1 ? 386.63f : 282.0f);
        }
    }
    SetLanguageText(bg->getChildByName<Text>("text"), "", -1);
    SetLanguageText(bg->getChildByName<Text>("text_title"), "", -1);
    if (collectButton) {
        SetLanguageText(collectButton->getChildByName<Text>("text"), "", -1);
    }
    runBounceOpen();
    return true;
}

void LevelUpDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    HandleButtonPress(static_cast<Widget*>(sender), type, [this] { backClick(); });
}

void LevelUpDialogLayer::playTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = static_cast<Widget*>(sender);
    HandleButtonPress(button, type, [this, button] {
        // The list is fetched at the click, not kept from init, so the tag is checked against its
        // present size before it is used as an index.
        const std::vector<int> songs = SongIndexesUnlockingAt(playerprogress::currentLevel());
        const int slot = button->getTag();
        if (slot < 0 || slot >= static_cast<int>(songs.size())) {
            return;
        }
        const int song = songs[static_cast<size_t>(slot)];
        if (!Manager::getIsUnlockSong(song)) {
            return;
        }
        // The answer of useLife decides which callback runs: playCallback with the song, or
        // noLifeCallback. Neither path closes the dialog here; that is left to the callback.
        if (Manager::useLife(1)) {
            Manager::playSoundEffect(QzSoundEffect::BUTTON_CLICK, false, 1.0f, 0.0f, 1.0f);
            if (playCallback) {
                // A local copy is called because the callback may remove this dialog, which would
                // destroy the member function object while it is still running.
                const auto callback = playCallback;
                callback(song);
            }
        } else if (noLifeCallback) {
            const auto callback = noLifeCallback;
            callback();
        }
    });
}

void LevelUpDialogLayer::backClick()
{
    if (closing_) {
        return;
    }
    closing_ = true;
    notifyClosed();
    runBounceClose();
}
