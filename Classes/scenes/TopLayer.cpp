/*
 * Binds the bar's buttons and labels from topLayer.csb and keeps them in step with the player's
 * stored state. Coins are polled every frame in update(), while the level label changes only
 * through showLevel(), which init() and a level-up in addExp() call. Finished touches are passed
 * to the host's callbacks. Both kinds of game start run through startAfterEffect(), which plays
 * the icon effect and holds off further requests until the start is due.
 */
#include "scenes/TopLayer.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CountingText.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "state/PlayerProgress.h"

#include <cmath>
#include <string>

using namespace engine;

TopLayer* TopLayer::create()
{
    return createRef<TopLayer>();
}

bool TopLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    coinNumber = Manager::getCoinNumber();
    rootNode = LayoutReader::createNode("topLayer.csb");
    addChild(rootNode);

    lvButton = rootNode->getChildByName<Button>("Button_lv");
    lifeButton = rootNode->getChildByName<Button>("Button_lift");
    coinButton = rootNode->getChildByName<Button>("Button_coin");
    for (Button* button : {lvButton, lifeButton, coinButton}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }
    lifeText = lifeButton ? lifeButton->getChildByName<Text>("Text_lift") : nullptr;
    coinText = coinButton ? coinButton->getChildByName<CountingText>("Text_coin") : nullptr;
    lvText = lvButton ? lvButton->getChildByName<Text>("Text_lv2") : nullptr;
    // A missing node is only logged and init() still succeeds, so code that uses these pointers
    // has to check them for null.
    if (!lifeText || !coinText || !lvText) {
        log("TopLayer: topLayer.csb lacks a button or label of the bar");
    }

    showLevel(playerprogress::currentLevel());
    if (coinText) {
        coinText->setString(coinNumber);
    }
    if (lifeText) {
        lifeText->setString("Max");
    }
    scheduleUpdate();
    return true;
}

void TopLayer::update(float)
{
    const int coins = Manager::getCoinNumber();
    if (coins != coinNumber) {
        // Stored before the label is touched, so one change starts one roll rather than a new one
        // on each frame of the 1.0 s it takes.
        coinNumber = coins;
        if (coinText) {
            coinText->rollingNumText(1.0f, coinNumber);
        }
    }
    if (lifeText) {
        lifeText->setString("Max"); // lives are never counted down
    }
}

void TopLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::BEGAN) {
        Manager::playButtonClickSoundEffect();
        return;
    }
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    // The callback is copied first, so it stays alive while it runs even if it replaces or clears
    // the field it came from.
    std::function<void()> action;
    if (sender == lvButton) {
        action = levelClickCallback;
    } else if (sender == lifeButton) {
        action = lifeClickCallback;
    } else if (sender == coinButton) {
        action = coinClickCallback;
    }
    if (action) {
        action();
    }
}

// NaN, infinite and negative amounts are refused before anything is written. With a need of 100,
// 90 stored and 25 added, the level rises by one and 115 - 100 = 15 is kept. With 0 stored and 250
// added, 150 is kept, and a further level has to wait for the next call.
void TopLayer::addExp(float exp)
{
    if (!std::isfinite(exp) || exp < 0.0f) {
        log("TopLayer::addExp: ignored an EXP of %f", static_cast<double>(exp));
        return;
    }
    const int level = playerprogress::currentLevel();
    const float need = static_cast<float>(Manager::getPlayerLevelInfo(level).needExp);
    const float have = static_cast<float>(playerprogress::currentExp());
    // A level-up keeps its EXP and its level together.
    engine::UserDefault::WriteGroup progress(engine::UserDefault::getInstance());
    // Reaching the need exactly is enough: 90 + 10 at a need of 100 levels up and leaves 0 EXP.
    if (have + exp >= need) {
        Manager::setPlayerExp(static_cast<int>(have + exp - need));
        // From the level as read, so a damaged stored level below 1 moves to 2.
        Manager::setPlayerLevel(level + 1);
        showLevel(level + 1);
    } else {
        // Fractions are dropped from the amount, so adding 2.9 stores 2 more.
        Manager::setPlayerExp(static_cast<int>(have) + static_cast<int>(exp));
    }
}

void TopLayer::showLevel(int level)
{
    if (lvText) {
        lvText->setString(std::to_string(level));
    }
}

// Animates a copy, so the real icon stays as it is. The copy belongs to this layer, not to the
// button, hence the way from the button's space through world space into this one. It doubles in
// size while fading for 0.5 s and then removes itself. The delay returned is the same when there
// is no icon.
float TopLayer::goGameSceneAction()
{
    Sprite* icon = lifeButton ? lifeButton->getChildByName<Sprite>("icon") : nullptr;
    if (icon) {
        Sprite* copy = Sprite::createWithSpriteFrame(icon->getSpriteFrame());
        copy->setScale(icon->getScaleX(), icon->getScaleY());
        copy->setPosition(convertToNodeSpace(lifeButton->convertToWorldSpace(icon->getPosition())));
        addChild(copy, 999);
        copy->runAction(Sequence::create(
            Spawn::create(ScaleTo::create(0.5f, icon->getScaleX() * 2.0f, icon->getScaleY() * 2.0f),
                          FadeOut::create(0.5f)),
            RemoveSelf::create()));
    }
    return kGameStartDelay;
}

void TopLayer::startAfterEffect(std::function<void()> start)
{
    if (gameStartPending_) {
        return;
    }
    // Set before the effect begins and cleared just before start() runs, so requests are accepted
    // again if this layer lives on after the start. The action keeps its own copy of start, which
    // has to outlast this call.
    gameStartPending_ = true;
    const float delay = goGameSceneAction();
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, start] {
                                   gameStartPending_ = false;
                                   start();
                               })));
}

void TopLayer::goGameScene(int song)
{
    startAfterEffect([song] { Manager::goGameScene(song); });
}

void TopLayer::goChallengeGameScene()
{
    startAfterEffect([] { Manager::goChallengeGameScene(); });
}
