/*
 * Gives a screen its shared parts: the top layer, dialogs and a background of drifting bubbles.
 * init() clears both node pointers, so addTopLayer() has to come after it, and effectNode must be
 * set between init() and addBgEffect(). Taps on level and coins come back through the top layer's
 * callbacks and pass a new dialog to initDialogLayer(); playing from the audition dialog goes to
 * Manager::goGameScene().
 */
#include "scenes/BaseFunction.h"

#include "dialogs/AuditionDialogLayer.h"
#include "dialogs/BuyCoinDialogLayer.h"
#include "dialogs/LevelInfoDialogLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "scenes/TopLayer.h"
#include "state/Manager.h"

#include <algorithm>

using namespace engine;

bool BaseFunction::init()
{
    if (!Base::init()) {
        return false;
    }
    topLayer = nullptr;
    effectNode = nullptr;
    return true;
}

void BaseFunction::addTopLayer()
{
    topLayer = TopLayer::create();
    addChild(topLayer, 2);
    // These callbacks hold a bare this, so they must not be called after this object is gone.
    topLayer->levelClickCallback = [this] { openLevelInfoDialog(); };
    topLayer->lifeClickCallback = [this] { showBuyLifeDialog(); };
    topLayer->coinClickCallback = [this] { showBuyCoinDialog(); };
}

void BaseFunction::openLevelInfoDialog()
{
    initDialogLayer(LevelInfoDialogLayer::create());
}

void BaseFunction::showBuyCoinDialog()
{
    initDialogLayer(BuyCoinDialogLayer::create());
}

void BaseFunction::showBuyLifeDialog()
{
}

void BaseFunction::showAuditionDialog(int song, std::function<void()> refresh)
{
    AuditionDialogLayer* dialog = AuditionDialogLayer::create(song);
    if (!dialog) {
        return;
    }
    initDialogLayer(dialog);
    dialog->unlockCallback = [this, refresh](AuditionDialogLayer* which, int chosen) {
        onAuditionPlay(which, chosen);
    };
}

void BaseFunction::onAuditionPlay(AuditionDialogLayer*, int song)
{
    Manager::goGameScene(song);
}

void BaseFunction::addBgEffect()
{
    if (!effectNode) {
        log("BaseFunction::addBgEffect: no effect node set");
        return;
    }
    // Five bubbles at once keep the background from being empty until the timer adds more.
    for (int i = 0; i < 5; ++i) {
        createLightEffectCallfunc();
        createBubbleEffectCallfunc();
    }
    effectNode->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.6f), CallFunc::create([this] { createLightEffectCallfunc(); }))));
    // One bubble a second, living 9 s on average, keeps about nine alive. Calling addBgEffect()
    // again would add a second timer and double that.
    effectNode->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(1.0f), CallFunc::create([this] { createBubbleEffectCallfunc(); }))));
}

void BaseFunction::createBubbleEffectCallfunc()
{
    if (!effectNode) {
        return;
    }
    Random& random = Random::instance();
    const auto draw = [&random](double low, double high) {
        return static_cast<float>(random.randomReal(low, high));
    };
    const float alpha = draw(0.1, 0.3);
    // Turns the fraction into a byte opacity: 0.1 gives 25 and 0.3 gives 76, fractions cut off.
    const int peak = std::clamp(static_cast<int>(alpha * 255.0f), 0, 255);
    Sprite* bubble = Sprite::createWithSpriteFrameName("main_ui_backgroubd_3.png");
    effectNode->addChild(bubble, 1);
    const Size win = Director::getInstance().getWinSize();
    const float x = draw(0.0, win.width);
    const float y = draw(0.0, win.height);
    bubble->setPosition(x, y);
    bubble->setScale(draw(0.3, 1.5));
    // Starts invisible so that the fade brings the bubble in without a sudden jump.
    bubble->setOpacity(0);
    const float life = draw(6.0, 12.0);
    // The halves add up to life, so the bubble has faded out when the other sequence removes it: a
    // life of 8 s is 4 s in and 4 s out.
    bubble->runAction(Sequence::create(FadeTo::create(life / 2.0f, static_cast<uint8_t>(peak)),
                                       FadeOut::create(life / 2.0f)));
    const float grow = draw(1.0, 1.5);
    const float dx = draw(-700.0, 700.0);
    const float dy = draw(-700.0, 700.0);
    // Runs alongside the fade. Without RemoveSelf at the end, invisible bubbles would pile up
    // under effectNode. ScaleBy multiplies the current scale, so 0.5 with a grow of 1.2 ends at
    // 0.6.
    bubble->runAction(
        Sequence::create(Spawn::create(ScaleBy::create(life, grow), MoveBy::create(life, Vec2(dx, dy))),
                         RemoveSelf::create()));
}

void BaseFunction::createLightEffectCallfunc()
{
}
