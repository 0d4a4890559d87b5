// The result scene: building it, the two result kinds and their bookkeeping.
#include "scenes/End.h"

#include "dialogs/LevelUpDialogLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "network/Network.h"
#include "parsers/StringReplace.h"
#include "platform/AdMobManager.h"
#include "scenes/TopLayer.h"
#include "state/Manager.h"
#include "state/PlayerProgress.h"
#include "state/ResultRewards.h"
#include "ui/LanguageText.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace engine;

namespace {

// Both delays are in seconds. In a normal result the stars, the record badge and the level-up
// dialog are timed from kNormalIconDelay; a challenge result times its badge and dialog from
// kChallengeDelay.
constexpr float kNormalIconDelay = 0.7f;
constexpr float kChallengeDelay = 1.5f;

// Speeds are kept in thousandths, so 5250 becomes "5.250".
std::string speedText(float thousandths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(thousandths) / 1000.0);
    return text;
}

std::string plus(int value)
{
    return "+" + std::to_string(value);
}

} // namespace

// When the layer can't be created the scene is still returned, only empty.
Scene* End::createScene()
{
    Scene* scene = Scene::create();
    if (End* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

End* End::create()
{
    return createRef<End>();
}

End::~End() = default;

// Wraps a method for callers that may call back after this layer is gone. The raw this is used
// only once the weak token can still be locked and reads true; otherwise the call is dropped. Hand
// methods to Network or AdMobManager through this, not as a plain lambda.
template <typename... Args> std::function<void(Args...)> End::guarded(void (End::*method)(Args...))
{
    std::weak_ptr<bool> alive = alive_;
    return [this, alive, method](Args... args) {
        const auto token = alive.lock();
        if (token && *token) {
            (this->*method)(args...);
        }
    };
}

// Runs the action after the given seconds as an action of this layer, so it depends on the layer
// still running its actions.
void End::after(float delay, std::function<void()> action)
{
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(std::move(action))));
}

GameModel End::resultModel() const
{
    return model_;
}

// Builds the scene in a fixed order: the mode is read, the layout loaded and the buttons wired,
// and only then does the model method fill in the result, because it needs rootNode, topLayer and
// nextButton.
bool End::init()
{
    if (!BaseFunction::init()) {
        return false;
    }
    // Read once and kept, so that init and update branch on the same mode for the whole life of
    // the scene.
    model_ = Manager::getGameModel();
    scheduleUpdate();

    rootNode = LayoutReader::createNode("endScene.csb");
    addChild(rootNode);
    addTopLayer();
    effectNode = rootNode->getChildByName("bg");

    backButton = rootNode->getChildByName<Button>("backButton");
    restartButton = rootNode->getChildByName<Button>("restartButton");
    nextButton = rootNode->getChildByName<Button>("nextButton");
    videoButton = rootNode->getChildByName<Button>("videoButton");
    for (Button* button : {backButton, restartButton, nextButton, videoButton}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }
    if (videoButton) {
        SetLanguageText(videoButton->getChildByName<Text>("text1"), "", 100);
        SetLanguageText(videoButton->getChildByName<Text>("text2"), "", 310);
    }
    // The ad manager is a shared instance that can outlive this layer, hence the guarded callback.
    AdMobManager::getInstance()->setVideoAdIsLoadedListener(guarded(&End::onVideoAdLoaded), this);

    shareButton = rootNode->getChildByName<Button>("Button_share");
    Node* rankBg = rootNode->getChildByName("rankbg");
    if (shareButton) {
        shareButton->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { shareTouchListener(sender, type); });
    }
    if (rankBg) {
        friendButton = rankBg->getChildByName<Button>("Button_friend");
        globalButton = rankBg->getChildByName<Button>("Button_global");
        fbButton = rankBg->getChildByName<Button>("Button_fb");
        for (Button* tab : {friendButton, globalButton}) {
            if (tab) {
                tab->addTouchEventListener(
                    [this](Ref* sender, Widget::TouchEventType type) { rankTouchListener(sender, type); });
                SetLanguageText(tab->getChildByPath<Text>("icon/Text_name"), "", -1);
            }
        }
        if (fbButton) {
            fbButton->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { fbTouchListener(sender, type); });
        }
        if (auto* ranking = rankBg->getChildByName<Text>("Text_ranking")) {
            ranking->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { textTouchListener(sender, type); });
            SetLanguageText(ranking, "", -1);
        }
        if (auto* invite = rankBg->getChildByName<Widget>("playerFrame5")) {
            invite->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { inviteTouchListener(sender, type); });
        }
        loadingIcon = Sprite::createWithSpriteFrameName("common_ui_icon_loading.png");
        const Size panel = rankBg->getContentSize();
        loadingIcon->setPosition(panel.width / 2.0f, panel.height / 2.0f);
        loadingIcon->setScale(0.7f);
        loadingIcon->setVisible(false);
        rankBg->addChild(loadingIcon, 1);
        // The rotation is started once and for good while the icon is still hidden, so showing it
        // later needs no new action.
        loadingIcon->runAction(RepeatForever::create(RotateBy::create(2.0f, 360.0f)));
    }

    {
        // The record, coins, EXP and a level-up's reward reach the store together.
        engine::UserDefault::WriteGroup bookkeeping(engine::UserDefault::getInstance());
        if (model_ == GameModel::NORMAL) {
            showNormalModel();
        } else if (model_ == GameModel::CHALLENGE) {
            showChallengeModel();
        }
    }

    // Must follow the model methods, which set the targets and start the looping count sound. With
    // a target of 0 the number never moves, so the sound is stopped here at once and not on the
    // first update.
    const bool nothingToCount = (model_ == GameModel::NORMAL && targetScore <= 0) ||
                                (model_ == GameModel::CHALLENGE && targetSpeed <= 0);
    if (nothingToCount) {
        stopCountSound();
    }

    if (videoButton) {
        if (Node* light = videoButton->getChildByName("effect")) {
            light->runAction(RepeatForever::create(RotateBy::create(4.0f, 360.0f)));
        }
    }
    addBgEffect();
    return true;
}

// Shows and books a song's result. The order matters: the old record is read before the new one is
// stored, and the star totals are summed after that, so they include this game.
void End::showNormalModel()
{
    const int song = Manager::getCurGameSongIndex();
    Node* normalNode = rootNode->getChildByName("normalNode");
    rootNode->removeChildByName("challengeNode");
    if (!normalNode) {
        log("End: endScene.csb has no normalNode");
        return;
    }
    auto* nameText = normalNode->getChildByName<Text>("nameText");
    countText = normalNode->getChildByName<Text>("scoreNumText");
    auto* bestScoreText = normalNode->getChildByName<Text>("bestScoreText");
    auto* expText = normalNode->getChildByName<Text>("expText");
    auto* coinNumText = normalNode->getChildByName<Text>("coinNumText");
    Node* newRecord = normalNode->getChildByName("newRecord");
    normalNode->setVisible(true);

    if (nameText) {
        SetLanguageText(nameText, Manager::getSongInfo(song).name, -1);
        // A name wider than 90% of the window is squeezed: with a window of 1000 the limit is 900,
        // and a name of 1200 gets scale 0.75.
        const float limit = Director::getInstance().getWinSize().width * 0.9f;
        const float width = nameText->getContentSize().width;
        if (width > limit) {
            nameText->setScaleX(limit / width);
        }
    }

    const GameOverInfo info = Manager::getEndGameInfo();
    // A copy of the record from before this game. The comparisons and the best-score text below
    // use it even after the new record is stored.
    const Record best = Manager::getGameRecord(song);
    targetScore = info.score;
    countSoundId = Manager::playSoundEffect(QzSoundEffect::END_SCORE_APPEAR, true, 1.0f, 0.0f, 1.0f);

    float delay = kNormalIconDelay;
    // Values 1 to 3 are stars and 4 to 6 are crowns 1 to 3. For 5, all slots show the crown
    // outline and 5 - 3 = 2 of them are earned, the first two.
    const int stars = std::clamp(info.stars, 0, 6);
    for (int i = 0; i < 3; ++i) {
        auto* slot = normalNode->getChildByName<Sprite>("starSlot" + std::to_string(i + 1));
        if (!slot) {
            continue;
        }
        const bool crowns = stars > 3;
        slot->setSpriteFrame(crowns ? "ending_ui_icon_crown2.png" : "ending_ui_icon_star2.png");
        const bool earned = crowns ? i + 1 <= stars - 3 : i + 1 <= stars;
        if (!earned) {
            continue;
        }
        Sprite* icon = Sprite::createWithSpriteFrameName(crowns ? "ending_ui_icon_crown1.png"
                                                                : "ending_ui_icon_star1.png");
        const Size size = slot->getContentSize();
        icon->setPosition(size.width / 2.0f, size.height / 2.0f);
        icon->setOpacity(0);
        icon->setScale(3.0f);
        slot->addChild(icon);
        // Icons wait invisible at triple size and land one after another, at 0.7, 1.0 and 1.3
        // seconds. The light starts together with the shrinking and fading in. The sequence runs
        // on the icon itself, so the captured pointer is valid when the callback comes.
        icon->runAction(Sequence::create(DelayTime::create(delay + 0.3f * static_cast<float>(i)),
                                         CallFunc::create([this, icon] { showStarLight(icon); }),
                                         Spawn::create(ScaleTo::create(0.2f, 1.0f), FadeIn::create(0.2f))));
    }
    if (countText) {
        countText->setString("0");
    }

    bool firstThreeStars = false;
    // Only a strictly higher score replaces the record, and the first-three-stars bonus hangs on
    // that too: going from 2 stars to 3 counts only if the score also rose. A first result, with
    // an old score of 0, is stored but gets no badge.
    if (info.score > best.score) {
        firstThreeStars = best.stars <= 2 && info.stars >= 3;
        Manager::setGameRecrod(song, Record(info.score, info.stars));
        if (best.score > 0) {
            showNewRecordBadge(newRecord, delay);
        } else if (newRecord) {
            newRecord->removeFromParent();
        }
    } else if (newRecord) {
        newRecord->removeFromParent();
    }

    if (bestScoreText) {
        std::string text = Manager::getLanguageText("Best score: %d", {});
        myStringReplace(text, "%d", std::to_string(best.score));
        SetLanguageTextNoChangeStr(bestScoreText, text, -1);
    }

    int exp = 0;
    getAddEXPAndAwardCoin(firstThreeStars, exp);
    // A negative amount is raised to 0, so a result can't take coins away.
    const int coins = std::max(info.coins, 0);
    // The very first game grants at least the EXP that level 1 needs. The flag is cleared right
    // away so that this happens once.
    if (Manager::getIsFirstStartGame()) {
        exp = std::max(exp, Manager::getPlayerLevelInfo(1).needExp);
        Manager::setIsNotFirstStartGame();
    }
    // applyLevelUp works from the current level and EXP, so it runs before topLayer is given the
    // gain. Its return value, not the raw gain, is what gets added and shown. A dialog would open
    // at 0.7 + 2.0 = 2.7 seconds.
    exp = applyLevelUp(exp, kNormalIconDelay + 2.0f, false);
    if (topLayer) {
        topLayer->addExp(static_cast<float>(exp));
    }
    if (expText) {
        expText->setString(plus(exp));
    }
    if (coinNumText) {
        coinNumText->setString(plus(coins));
    }
    Manager::addCoinNumber(coins);
    Manager::addAchievementCollectNumber(AchievementType::COLLECT_COIN, coins);

    // Looks only at later songs and skips locked ones: after song 4, with 5 locked and 6 unlocked,
    // the next song is 6. If none is found the index stays negative and the button is disabled.
    const int songCount = Manager::getSongCount();
    for (int next = song + 1; next < songCount; ++next) {
        if (Manager::getIsUnlockSong(next)) {
            nextSongIndex = next;
            break;
        }
    }
    if (nextSongIndex < 0 && nextButton) {
        nextButton->setEnabled(false);
        nextButton->setOpacity(100);
    }

    // The totals are counted afresh from all records, which is why they are set as achievement
    // values and not added. The player's own info takes the larger value, so its stars and crowns
    // never go down here.
    resultrewards::Totals totals;
    for (int i = 0; i < songCount; ++i) {
        resultrewards::addRecordStars(totals, Manager::getGameRecord(i).stars);
    }
    Manager::setAchievementCollectNumber(AchievementType::STAR_NUMBER, totals.stars);
    Manager::setAchievementCollectNumber(AchievementType::CROWN_NUMBER, totals.crowns);
    PlayerInfo me = Manager::getMyPlayerInfo();
    me.star = std::max(me.star, totals.stars);
    me.crown = std::max(me.crown, totals.crowns);
    Manager::setMyPlayerInfo(me);

    // Sent whether or not the player stays: leaving drops only the callbacks.
    Network::getInstance()->uploadSongRecord(info.score, guarded(&End::openGlobalRankTab), 2);
    // Comes after setMyPlayerInfo, so the raised totals are already stored. It needs no callback,
    // because the rank tab is opened by the score upload above.
    Network::getInstance()->uploadMyInfo(nullptr, 2);
}

// Despite the name, no coins are awarded here: it only writes the EXP into exp, and the caller
// pays the coins.
void End::getAddEXPAndAwardCoin(bool firstThreeStars, int& exp)
{
    exp =
        resultrewards::normalExp(Manager::getCurGameSongIndex(), Manager::getEndGameInfo(), firstThreeStars);
}

// Shows and books a challenge result. It has no next song, so the next button is disabled before
// anything else can return early.
void End::showChallengeModel()
{
    Node* challengeNode = rootNode->getChildByName("challengeNode");
    rootNode->removeChildByName("normalNode");
    if (nextButton) {
        nextButton->setEnabled(false);
        nextButton->setOpacity(100);
    }
    if (!challengeNode) {
        log("End: endScene.csb has no challengeNode");
        return;
    }
    countText = challengeNode->getChildByName<Text>("numText");
    auto* bestText = challengeNode->getChildByName<Text>("bestText");
    auto* expText = challengeNode->getChildByName<Text>("expText");
    Node* newRecord = challengeNode->getChildByName("newRecord");
    challengeNode->setVisible(true);
    SetLanguageText(challengeNode->getChildByName<Text>("text1"), "", -1);
    SetLanguageText(challengeNode->getChildByName<Text>("text3"), "", -1);
    SetLanguageText(challengeNode->getChildByName<Text>("text2"), "", 650);
    if (countText) {
        countText->setString("0.000");
    }
    countSoundId = Manager::playSoundEffect(QzSoundEffect::END_SCORE_APPEAR, true, 1.0f, 0.0f, 1.0f);

    const GameOverInfo info = Manager::getEndGameInfo();
    targetSpeed = info.speed;
    // Read before a new best is stored, since the text, the badge and the EXP all compare against
    // the earlier speed.
    const int best = Manager::getGameChallengeSpeed();
    if (bestText) {
        SetLanguageTextNoChangeStr(bestText, "", -1);
        bestText->setString(Manager::getLanguageText("Best", {}) + " " + speedText(static_cast<float>(best)) +
                            " " + Manager::getLanguageText("tiles/s", {}));
    }

    float delay = kChallengeDelay;
    // An equal speed is no record. With a new best, the global tab waits for the upload's
    // callback, so the info must be stored before the upload is asked for; without one the tab is
    // opened directly.
    if (targetSpeed > best) {
        Manager::setGameChallengeSpeed(targetSpeed);
        if (best > 0) {
            showNewRecordBadge(newRecord, delay);
        } else if (newRecord) {
            newRecord->removeFromParent();
        }
        PlayerInfo me = Manager::getMyPlayerInfo();
        me.speed = std::max(me.speed, static_cast<float>(targetSpeed));
        Manager::setMyPlayerInfo(me);
        Network::getInstance()->stopUploadMyInfo();
        Network::getInstance()->uploadMyInfo(guarded(&End::openGlobalRankTab), 2);
    } else {
        openGlobalRankTab(true);
        if (newRecord) {
            newRecord->removeFromParent();
        }
    }

    delay += 0.5f;
    // The dialog delay is now 1.5 + 0.5 = 2.0 seconds. The earlier best goes in too, so the EXP
    // can depend on both speeds.
    const int exp = applyLevelUp(resultrewards::challengeExp(targetSpeed, best), delay, true);
    if (topLayer) {
        topLayer->addExp(static_cast<float>(exp));
    }
    if (expText) {
        expText->setString("EXP: " + plus(exp));
    }
}

// Checks whether the gain completes the current level and returns the EXP to add, as worked out by
// resultrewards::levelUp. It must be called once per result, because a level-up pays its reward on
// every call.
int End::applyLevelUp(int exp, float delay, bool challenge)
{
    const int level = playerprogress::currentLevel();
    const PlayerLevel row = Manager::getPlayerLevelInfo(level);
    const resultrewards::LevelStep step = resultrewards::levelUp(
        playerprogress::currentExp(), row.needExp, Manager::getPlayerLevelInfo(level + 1).needExp, exp);
    if (step.levelUp) {
        // The reward comes from the row of the level being completed, not the next one. It is paid
        // immediately and only the dialog waits, so leaving the scene early doesn't cost the
        // player the lives or coins.
        Manager::addLifeNumber(row.lives);
        Manager::addCoinNumber(row.coins);
        after(delay, [this, challenge] { challenge ? openChallengeLevelUpDialog() : openLevelUpDialog(); });
    }
    return step.exp;
}

// Keeps the badge invisible until delay + 1 seconds: 1.7 in a normal result, 2.5 in a challenge.
// The sound follows when the longer of the two parallel actions ends, half a second later.
void End::showNewRecordBadge(Node* badge, float delay)
{
    if (!badge) {
        return;
    }
    badge->setScale(1.5f);
    badge->setOpacity(0);
    badge->setVisible(true);
    badge->runAction(Sequence::create(
        DelayTime::create(delay + 1.0f), Spawn::create(FadeIn::create(0.3f), ScaleTo::create(0.5f, 1.0f)),
        CallFunc::create(
            [] { Manager::playSoundEffect(QzSoundEffect::END_NEW_RECORD, false, 1.0f, 0.0f, 1.0f); })));
}

// Adds a burst of light to the icon's slot, below the icon, that grows and fades for one second
// and then removes itself. An icon that has no parent gets none.
void End::showStarLight(Node* icon)
{
    Node* slot = icon ? icon->getParent() : nullptr;
    if (!slot) {
        return;
    }
    Sprite* light = Sprite::createWithSpriteFrameName("ending_ui_effect_light.png");
    const Size size = slot->getContentSize();
    light->setPosition(size.width / 2.0f, size.height / 2.0f);
    light->setScale(0.0f);
    slot->addChild(light, -1);
    light->runAction(Sequence::create(Spawn::create(ScaleTo::create(1.0f, 4.0f), FadeOut::create(1.0f)),
                                      RemoveSelf::create()));
    Manager::playSoundEffect(QzSoundEffect::END_GET_STAR, false, 1.0f, 0.0f, 1.0f);
}

void End::openLevelUpDialog()
{
    LevelUpDialogLayer* dialog = LevelUpDialogLayer::create();
    if (!dialog) {
        return;
    }
    initDialogLayer(dialog);
    dialog->playCallback = [this](int song) {
        // The order of the checks matters: a switch already asked for blocks a second one, and
        // beginSwitch is reached only for a song that can start, so a refused song leaves the
        // scene usable.
        if (!switchAsked_ && canStart(song) && beginSwitch()) {
            Manager::goGameScene(song);
        }
    };
    dialog->noLifeCallback = [this] { showBuyLifeDialog(); };
}

// Unlike the dialog after a song, this one gets no play or no-life callback.
void End::openChallengeLevelUpDialog()
{
    initDialogLayer(LevelUpDialogLayer::create());
}

// Counts the shown number up to its target. The step is a share of the target, so small and large
// results both take kCountSeconds: a frame lasting a tenth of that time adds 30 to a target of
// 300.
void End::update(float dt)
{
    if (model_ == GameModel::NORMAL) {
        if (shownScore < static_cast<float>(targetScore)) {
            shownScore += static_cast<float>(targetScore) * (dt / kCountSeconds);
            // The last step may overshoot, so the value is cut to the exact target and the sound
            // ends in the same frame.
            if (shownScore >= static_cast<float>(targetScore)) {
                shownScore = static_cast<float>(targetScore);
                stopCountSound();
            }
            if (countText) {
                countText->setString(std::to_string(static_cast<int>(shownScore)));
            }
        } else {
            stopCountSound(); // a target of 0 (or below) has nothing to count
        }
    } else if (model_ == GameModel::CHALLENGE) {
        // The same count in thousandths of a tile per second; speedText turns it into decimals
        // only for display.
        if (shownSpeed < static_cast<float>(targetSpeed)) {
            shownSpeed += static_cast<float>(targetSpeed) * (dt / kCountSeconds);
            if (shownSpeed >= static_cast<float>(targetSpeed)) {
                shownSpeed = static_cast<float>(targetSpeed);
                stopCountSound();
            }
            if (countText) {
                countText->setString(speedText(shownSpeed));
            }
        } else {
            stopCountSound();
        }
    }
}

// An id below 0 means no sound is playing. Resetting it lets update call this in every frame after
// the count has ended without stopping the same id twice.
void End::stopCountSound()
{
    if (countSoundId >= 0) {
        Manager::stopSoundEffect(static_cast<unsigned>(countSoundId));
        countSoundId = -1;
    }
}
