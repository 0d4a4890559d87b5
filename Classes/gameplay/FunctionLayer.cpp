/*
 * Drives the HUD over one of two ready-made node trees, battle or normal, chosen by the game mode
 * in init. Points arrive through addScore and finished groups through finishGroup, which turns
 * certain group counts into levels. reachLevel then plays the badge and queues its landing, the
 * slot icons and the switch to crowns as delayed actions whose times depend on each other. The
 * layer answers the game through callbacks and tests each one before calling it, so they may stay
 * unset.
 */
#include "gameplay/FunctionLayer.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "network/HttpAvatar.h"
#include "parsers/StringReplace.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include <cstdio>

using namespace engine;

namespace {

// The score pulse may be restarted by every hit; other actions on the
// label (the show after a banner) must survive it.
constexpr int kScorePulseTag = 7001;

constexpr const char* kEmptyStar = "main_ui_icon_star1.png";
constexpr const char* kEarnedStar = "main_ui_icon_star2.png";
constexpr const char* kEmptyCrown = "main_ui_icon_crown1.png";
constexpr const char* kEarnedCrown = "main_ui_icon_crown2.png";

} // namespace

FunctionLayer* FunctionLayer::create(Node* functionNode, Node* battleFunctionNode)
{
    return createRef<FunctionLayer>(functionNode, battleFunctionNode);
}

bool FunctionLayer::init(Node* functionNode, Node* battleFunctionNode)
{
    if (!Node::init()) {
        return false;
    }
    gameModel = static_cast<int>(Manager::getGameModel());
    if (gameModel == static_cast<int>(GameModel::BATTLE)) {
        rootNode = battleFunctionNode;
        if (functionNode) {
            functionNode->removeFromParent();
        }
        initBattle();
    } else {
        rootNode = functionNode;
        if (battleFunctionNode) {
            battleFunctionNode->removeFromParent();
        }
        initNormal();
    }
    return true;
}

void FunctionLayer::initNormal()
{
    if (!rootNode) {
        return;
    }
    pauseButton = rootNode->getChildByName<Button>("pauseButton");
    scoreNumText = rootNode->getChildByName<Text>("scoreNumText");
    starNode = rootNode->getChildByName("starNode");
    nameText = rootNode->getChildByName<Text>("nameText");
    coinNode = rootNode->getChildByName("coinNode");
    coinNumText = coinNode ? coinNode->getChildByName<Text>("numText") : nullptr;
    if (pauseButton) {
        pauseButton->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouchListener(sender, type); });
    }
    if (scoreNumText) {
        scoreNumText->setString("0");
    }
    if (coinNumText) {
        coinNumText->setString("x0");
    }
    if (starNode) {
        starNode->setVisible(false);
    }
    if (coinNode) {
        coinNode->setVisible(false);
    }
    scoreBar = rootNode->getChildByPath<LoadingBar>("barbg/LoadingBar");
    if (scoreBar) {
        scoreBar->setPercent(0.0f);
    }
    for (int i = 0; i < 3; ++i) {
        starSlots[i] = rootNode->getChildByName<Sprite>("star" + std::to_string(i + 1));
    }
    // finishGroup returns early in a challenge, so no star could ever be earned here and the slots
    // are hidden.
    if (gameModel == static_cast<int>(GameModel::CHALLENGE)) {
        SetLanguageText(nameText, "Challenge", -1);
        for (Sprite* slot : starSlots) {
            if (slot) {
                slot->setVisible(false);
            }
        }
    } else {
        SetLanguageText(nameText, Manager::getSongInfo(Manager::getCurGameSongIndex()).name, -1);
    }
    fitNameText();
    if (Node* light = coinNode ? coinNode->getChildByName("light") : nullptr) {
        light->runAction(RepeatForever::create(RotateBy::create(5.0f, 360.0f)));
    }
    // The score stays hidden while the song name is on screen; startGame swaps the two.
    if (scoreNumText) {
        scoreNumText->setVisible(false);
    }
    // pauseButtonClick refuses under the same flag, so a pause request that does not come from the
    // button is ignored too.
    if (pauseButton && Manager::getIsFirstStartGame()) {
        pauseButton->setVisible(false);
    }
}

void FunctionLayer::initBattle()
{
    if (!rootNode) {
        return;
    }
    scoreNumText = rootNode->getChildByName<Text>("scoreNumText");
    if (scoreNumText) {
        scoreNumText->setString("0");
        scoreNumText->setVisible(false);
    }
    const BattleGameInfo battle = Manager::getBattleGameInfo();
    nameText = rootNode->getChildByName<Text>("nameText");
    if (nameText) {
        nameText->setVisible(true);
    }
    SetLanguageText(nameText, Manager::getSongInfo(battle.songIndex).name, -1);
    fitNameText();
    runBattleCountdown(rootNode->getChildByName<Text>("startNumText"));
    Node* players = rootNode->getChildByName("playerNode");
    for (size_t i = 0; i < 4; ++i) {
        Node* slot = players ? players->getChildByName("playerNode" + std::to_string(i + 1)) : nullptr;
        // A seat without a player gets a default PlayerInfo, and initBattlePlayer hides the slot
        // when the id is empty.
        initBattlePlayer(slot, i < battle.players.size() ? battle.players[i] : PlayerInfo(), BattlePoint());
    }
}

void FunctionLayer::fitNameText()
{
    if (!nameText) {
        return;
    }
    // In a window 720 wide the limit is 648, so a name 1000 wide gets scaleX 0.648. That is under
    // 0.85, so scaleY becomes 1 - (0.85 - 0.648) = 0.798: very long names lose height too, but
    // less than width.
    const float limit = 0.9f * Director::getInstance().getWinSize().width;
    const float width = nameText->getContentSize().width;
    if (width > limit && width > 0.0f) {
        const float scaleX = limit / width;
        nameText->setScaleX(scaleX);
        if (scaleX < 0.85f) {
            nameText->setScaleY(1.0f - (0.85f - scaleX));
        }
    }
}

void FunctionLayer::runBattleCountdown(Text* label)
{
    if (!label) {
        // No countdown to show: the battle still starts on time.
        runAction(Sequence::create(DelayTime::create(3.2f), CallFunc::create([this] {
                                       if (startCallback) {
                                           startCallback();
                                       }
                                   })));
        return;
    }
    // "3" shows from the first frame at the layout's size; "2" and "1" grow from nothing.
    label->setString("3");
    label->setOpacity(255);
    auto cycle = [] {
        return Sequence::create(ScaleTo::create(0.3f, 2.0f), DelayTime::create(0.4f), FadeOut::create(0.3f));
    };
    // A cycle ends with the label faded out at scale 2, so opacity and scale must be reset before
    // the next digit can grow and be seen.
    auto nextDigit = [label](const char* digit) {
        return CallFunc::create([label, digit] {
            label->setOpacity(255);
            label->setScale(0.0f);
            label->setString(digit);
        });
    };
    // The lead-in of 0.2 s plus three cycles of 0.3 + 0.4 + 0.3 s makes 3.2 s, the same as the
    // delay used without a label. Change both together, or the start will depend on the layout.
    label->runAction(Sequence::create(DelayTime::create(0.2f), cycle(), nextDigit("2"), cycle(),
                                      nextDigit("1"), cycle(), CallFunc::create([this] {
                                          if (startCallback) {
                                              startCallback();
                                          }
                                      })));
}

void FunctionLayer::addScore(int n)
{
    // In a challenge scoreNumText carries the speed written by showSpeed, and points must not
    // overwrite it.
    if (gameModel == static_cast<int>(GameModel::CHALLENGE)) {
        return;
    }
    score += n;
    groupScore += n;
    if (scoreNumText) {
        scoreNumText->setString(std::to_string(score));
        scoreNumText->stopActionByTag(kScorePulseTag);
        // A stopped pulse can leave the label at any size on its way, so each new one starts from
        // a fixed scale.
        scoreNumText->setScale(0.95f);
        Action* pulse = Sequence::create(EaseIn::create(ScaleTo::create(0.05f, 1.15f), 1.0f),
                                         EaseIn::create(ScaleTo::create(0.05f, 1.0f), 1.0f));
        pulse->setTag(kScorePulseTag);
        scoreNumText->runAction(pulse);
    }
    // The own slot follows the local score at once, without waiting for the next list passed to
    // setBattleScores.
    if (myBattleScoreText) {
        myBattleScoreText->setString(std::to_string(score));
    }
}

void FunctionLayer::finishGroup()
{
    if (gameModel == static_cast<int>(GameModel::CHALLENGE)) {
        return;
    }
    ++groupCount;
    int k = 0;
    // Only an exact match counts as a level; with a group count that is not in the table, k runs
    // to 6 and nothing happens. A match at index 3 gives level 4, the first crown.
    while (k < 6 && kLevelGroupTable[k] != groupCount) {
        ++k;
    }
    if (k == 6) {
        return;
    }
    // Only levels 1 and 3 change the scene, asking for effects 1 and 2.
    if (sceneEffectCallback && (k == 0 || k == 2)) {
        sceneEffectCallback(k == 0 ? 1 : 2);
    }
    groupScore = 0;
    level = k + 1;
    reachLevel();
}

void FunctionLayer::reachLevel()
{
    // Levels 1 to 3 are stars and 4 to 6 are crowns, with m as the place in the row of three.
    // Level 5 is a crown with m 2, so its badge flies to starSlots[1].
    const bool crown = level > 3;
    const int m = crown ? level - 3 : level;
    if (speedUpCallback) {
        // The part index wraps to 0 at levels 3 and 6. The factor is 0.5 for levels 1 and 2 and
        // 1.0 from level 3 on.
        speedUpCallback(level % 3, level > 2 ? 1.0f : 0.5f);
    }
    // A battle takes only the speed-up: without the landing timer below, reaching level 3 there
    // leads to neither Bonus Time nor the endless rush.
    if (gameModel == static_cast<int>(GameModel::BATTLE)) {
        return;
    }
    if (scoreNumText) {
        scoreNumText->setVisible(false);
    }
    if (starNode) {
        starNode->setVisible(true);
        // An earlier badge still on its way would sit on top of this one:
        // it goes now, its slot and its landing still come on time.
        for (Node* earlier : starNode->getChildren()) {
            // Stopping the actions also drops the badge's own RemoveSelf, so the short fade has to
            // bring a new one or the node would stay in starNode.
            earlier->stopAllActions();
            earlier->runAction(Sequence::create(FadeOut::create(0.1f), RemoveSelf::create()));
        }
        Sprite* badge = Sprite::createWithSpriteFrameName(crown ? "ending_ui_icon_crown1.png"
                                                                : "ending_ui_icon_star1.png");
        if (badge) {
            badge->setOpacity(0);
            badge->setScale(1.5f);
            starNode->addChild(badge);
            Vec2 target;
            if (Sprite* slot = starSlots[m - 1]) {
                // The slot and the badge have different parents, so the position goes through
                // world space. Without a slot the target stays at starNode's origin and the badge
                // fades where it stands.
                target =
                    starNode->convertToNodeSpace(slot->getParent()->convertToWorldSpace(slot->getPosition()));
            }
            // The badge reaches its slot after 0.1 + 0.2 + 0.4 + 0.4 + 0.4 = 1.5 s. The landing
            // timer of 1.5 s and the icon change at 1.6 s rest on this sum, so new timings here
            // must be carried over to them.
            badge->runAction(
                Sequence::create(DelayTime::create(0.1f), FadeIn::create(0.2f),
                                 Spawn::create(MoveTo::create(0.4f, Vec2()), ScaleTo::create(0.4f, 0.52f)),
                                 DelayTime::create(0.4f), MoveTo::create(0.4f, target), FadeOut::create(0.2f),
                                 RemoveSelf::create()));
        }
    }
    // The landing is the HUD's own timer, so it holds however the badge fares.
    ++badgesInFlight;
    const int reached = level;
    runAction(Sequence::create(DelayTime::create(1.5f),
                               CallFunc::create([this, reached] { afterLevelBadge(reached); })));

    const char* earned = crown ? kEarnedCrown : kEarnedStar;
    const char* empty = crown ? kEmptyCrown : kEmptyStar;
    // At level 2, slots 0 and 1 turn to earned stars after 1.6 s, when the badge has arrived,
    // while slot 2 is set to empty at once.
    for (int i = 0; i < 3; ++i) {
        if (i < m) {
            runAction(Sequence::create(DelayTime::create(1.6f),
                                       CallFunc::create([this, i, earned] { setLevelSlotIcon(i, earned); })));
        } else {
            setLevelSlotIcon(i, empty);
        }
    }
    // The third star turns up at 1.6 s, so waiting until 2.0 s leaves the full row on view for 0.4
    // s before it becomes three empty crowns.
    if (level == 3) {
        runAction(
            Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] { switchToCrownIcons(); })));
    }
}

void FunctionLayer::afterLevelBadge(int reached)
{
    --badgesInFlight;
    // With two levels reached within 1.5 s the counter stands at 2. The first landing brings it to
    // 1 and leaves starNode visible for the newer badge; the second brings it to 0 and hides it.
    const bool lastBadge = badgesInFlight <= 0;
    if (starNode && lastBadge) {
        starNode->setVisible(false);
    }
    // The level this badge stands for: a later level reached meanwhile must
    // not take away the third star's Bonus Time.
    if (reached == 3) {
        const Record record = Manager::getGameRecord(Manager::getCurGameSongIndex());
        // Bonus Time is for songs whose record has no third star yet; otherwise the endless rush
        // is requested directly. Both ways skip the line that shows the score, and on the Bonus
        // Time way showText brings it back after its banner.
        if (record.stars <= 2) {
            enterBonusTime();
        } else if (endlessRushCallback) {
            endlessRushCallback();
        }
        return;
    }
    if (scoreNumText && lastBadge) {
        scoreNumText->setVisible(true);
    }
}

void FunctionLayer::setLevelSlotIcon(int slot, const std::string& frame)
{
    if (slot >= 0 && slot < 3 && starSlots[slot]) {
        starSlots[slot]->setSpriteFrame(frame);
    }
}

void FunctionLayer::switchToCrownIcons()
{
    for (int i = 0; i < 3; ++i) {
        setLevelSlotIcon(i, kEmptyCrown);
    }
    if (scoreBar) {
        scoreBar->setPercent(0.0f);
    }
}

void FunctionLayer::showText(std::string key)
{
    if (scoreNumText) {
        scoreNumText->setVisible(false);
    }
    const LanguageStruct language = Manager::getLanguageStruct();
    Label* banner = Label::createWithTTF(Manager::getLanguageText(key, {}), language.fontName,
                                         80.0f * language.fontScale);
    if (banner) {
        banner->setTextColor(Color4B(221, 43, 43, 255));
        banner->enableShadow(Color4B(0, 0, 0, 100), Size(2.0f, -2.0f), 0);
        Vec2 at;
        if (scoreNumText) {
            // The banner takes the place of the hidden score, which has another parent, so the
            // position is converted through world space.
            at = convertToNodeSpace(
                scoreNumText->getParent()->convertToWorldSpace(scoreNumText->getPosition()));
        }
        banner->setPosition(at);
        banner->setOpacity(0);
        banner->setScale(0.0f);
        addChild(banner, 2);
        banner->runAction(Sequence::create(Spawn::create(FadeIn::create(0.2f), ScaleTo::create(0.2f, 1.0f)),
                                           DelayTime::create(1.0f), FadeOut::create(0.2f),
                                           RemoveSelf::create()));
    }
    if (scoreNumText) {
        // The banner lasts 0.2 + 1.0 + 0.2 = 1.4 s, so the score returns during its fade-out. The
        // action runs on the score label itself, so the score comes back even if no banner could
        // be created.
        scoreNumText->runAction(Sequence::create(DelayTime::create(1.3f), Show::create()));
    }
}

void FunctionLayer::enterBonusTime()
{
    // The id is kept so that enterEndlessRush can cut the sound short.
    bonusSoundId = Manager::playSoundEffect(QzSoundEffect::GAME_BONUS_TIME, false, 1.0f, 0.0f, 1.0f);
    showText("Bonus Time");
    if (bonusTimeCallback) {
        bonusTimeCallback();
    }
}

void FunctionLayer::enterEndlessRush()
{
    showText("Endless Rush");
    // A negative id counts as no sound to stop; cast to unsigned it would become a huge,
    // meaningless id.
    if (bonusSoundId >= 0) {
        Manager::stopSoundEffect(static_cast<unsigned>(bonusSoundId));
    }
}

void FunctionLayer::startGame()
{
    if (scoreNumText) {
        scoreNumText->setVisible(true);
        scoreNumText->setOpacity(0);
        scoreNumText->runAction(FadeIn::create(0.3f));
    }
    if (nameText) {
        nameText->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create()));
        // The node removes itself after the fade, so the pointer is dropped now; a second call
        // then skips the name instead of using a removed node.
        nameText = nullptr;
    }
}

void FunctionLayer::addCoinNumber(int n)
{
    // Only the tally changes here. The number on screen is kept apart in displayCoinNumber and
    // moves when addDisplayCoinNumber is called, so the two may differ for a while.
    coinNumber += n;
}

Vec2 FunctionLayer::getCoinPosition() const
{
    return coinNode ? coinNode->getPosition() : Vec2();
}

void FunctionLayer::addDisplayCoinNumber(int n)
{
    displayCoinNumber += n;
    if (!coinNode) {
        return;
    }
    // A coin that comes in while the counter is waiting or fading cancels the pending Hide and
    // starts the 0.8 s anew. The fade may have been cut halfway, so full opacity has to be
    // restored as well.
    coinNode->stopAllActions();
    coinNode->setVisible(true);
    coinNode->setOpacity(255);
    if (coinNumText) {
        coinNumText->setString("x" + std::to_string(displayCoinNumber));
        coinNumText->stopAllActions();
        coinNumText->runAction(Sequence::create(ScaleTo::create(0.1f, 1.5f), ScaleTo::create(0.1f, 1.0f)));
    }
    coinNode->runAction(Sequence::create(DelayTime::create(0.8f), FadeOut::create(0.2f), Hide::create()));
}

void FunctionLayer::showScoreBar(bool show)
{
    // The bar sits inside barbg, so switching the parent hides the background together with the
    // bar.
    if (scoreBar && scoreBar->getParent()) {
        scoreBar->getParent()->setVisible(show);
    }
}

void FunctionLayer::setScoreBar(float percent)
{
    if (scoreBar && scoreBar->isVisible()) {
        scoreBar->setPercent(percent);
    }
}

void FunctionLayer::showSpeed(float tilesPerSecond)
{
    if (!scoreNumText) {
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(tilesPerSecond));
    scoreNumText->setString(text);
}

void FunctionLayer::pauseButtonClick(bool immediately)
{
    if (Manager::getIsFirstStartGame()) {
        return;
    }
    if (pauseCallback) {
        pauseCallback(immediately);
    }
}

void FunctionLayer::buttonTouchListener(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) {
        return;
    }
    HandleButtonPress(button, type, [this, button] {
        if (button == pauseButton) {
            pauseButtonClick(false);
        }
    });
}

void FunctionLayer::setBattleScores(std::vector<BattlePoint> points)
{
    // This is a working copy that shrinks as players are matched. Slots follow the order of the
    // points, not that of the players.
    std::vector<PlayerInfo> players = Manager::getBattleGameInfo().players;
    // Re-pointed below only when the signed-in player is in this list, so
    // a list without them cannot leave the local score in someone's slot.
    myBattleScoreText = nullptr;
    Node* slots = rootNode ? rootNode->getChildByName("playerNode") : nullptr;
    for (size_t i = 0; i < 4; ++i) {
        Node* slot = slots ? slots->getChildByName("playerNode" + std::to_string(i + 1)) : nullptr;
        if (i >= points.size()) {
            initBattlePlayer(slot, PlayerInfo(), BattlePoint());
            continue;
        }
        PlayerInfo player;
        for (auto it = players.begin(); it != players.end(); ++it) {
            if (it->id == points[i].playerId) {
                player = *it;
                // Each player can be matched once. With points for a, b and a again, slots 1 and 2
                // are filled, while the third finds nobody, keeps an empty PlayerInfo and is
                // hidden; an unknown id ends the same way.
                players.erase(it);
                break;
            }
        }
        initBattlePlayer(slot, player, points[i]);
    }
}

void FunctionLayer::initBattlePlayer(Node* slot, PlayerInfo player, BattlePoint point)
{
    if (!slot) {
        return;
    }
    if (player.id.empty()) {
        slot->setVisible(false);
        return;
    }
    slot->setVisible(true);
    auto* scoreText = slot->getChildByName<Text>("scoreNumText");
    if (scoreText) {
        scoreText->setString(std::to_string(point.point));
    }
    auto* avatar = slot->getChildByName<Sprite>("avatar");
    if (avatar) {
        // Slots are reused when the ranking changes, so the default picture first replaces
        // whatever the previous player left there.
        avatar->setSpriteFrame("avatar_1.png");
        const float width = avatar->getContentSize().width;
        // The picture is scaled to 50 wide, so one of 100 gets 0.5; a width of zero would divide
        // by zero.
        if (width > 0.0f) {
            avatar->setScale(50.0f / width);
        }
        std::string fileName = player.avatar;
        // The avatar string may contain slashes, which would read as folders in a file name; the
        // request itself keeps the original string.
        myStringReplace(fileName, "/", "-");
        HttpAvatar::getInstance()->pushBack(player.avatar, avatar, fileName, Size(50.0f, 50.0f),
                                            HttpAvatar::AvatarInfo::JPG);
    }
    Node* background = slot->getChildByName("slot");
    if (background) {
        // Both cases set a colour here and below, because a slot that was red for a finished
        // player may now show one who is still playing.
        background->setColor(point.isOver ? Color3B(255, 0, 0) : Color3B(255, 255, 255));
    }
    if (avatar) {
        avatar->setColor(point.isOver ? Color3B(255, 110, 110) : Color3B(255, 255, 255));
    }
    if (scoreText) {
        scoreText->setTextColor(point.isOver ? Color4B(200, 0, 0, 255) : Color4B(0, 0, 255, 255));
    }
    // The own score in the list can be older than the local one, so the local score replaces it.
    // The label is remembered for addScore and may be null if the slot has none.
    if (player.id == Manager::getMyPlayerInfo().id) {
        myBattleScoreText = scoreText;
        if (scoreText) {
            scoreText->setString(std::to_string(score));
        }
    }
}
