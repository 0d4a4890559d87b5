/*
 * Plays a timed overlay: init starts the fades, the bar's pop, the growing figures and the star
 * bursts, and schedules backClick after kShowTime. The owner can change the banner through
 * showOutcome while it is up. closed_ ensures that the timer and an earlier back key end the
 * overlay once between them.
 */
#include "dialogs/BattleWinDialogLayer.h"

#include "ui/LanguageText.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"

#include <string>

using namespace engine;

BattleWinDialogLayer* BattleWinDialogLayer::create()
{
    return createRef<BattleWinDialogLayer>();
}

namespace {
constexpr float kBannerWidth = 440.0f; // inside the bar's 480

// Scale (1, 0) -> (1, 1.5) -> (1, 1.2) after a wait.
void growTall(Node* node, float wait)
{
    if (!node) {
        return;
    }
    node->setScale(1.0f, 0.0f);
    node->runAction(Sequence::create(DelayTime::create(wait),
                                     EaseIn::create(ScaleTo::create(0.2f, 1.0f, 1.5f), 1.0f),
                                     ScaleTo::create(0.2f, 1.0f, 1.2f)));
}
} // namespace

bool BattleWinDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    root_ = loadLayout("battleWinDialogLayer.csb");
    Node* shelter = shelter_;
    Node* stars = root_->getChildByName("Node_star");
    Node* light = root_->getChildByName("light");
    Node* bar = root_->getChildByName("bar");
    if (shelter) {
        shelter->setOpacity(0);
        shelter->runAction(FadeIn::create(0.2f));
    }
    if (light) {
        light->setOpacity(0);
        light->runAction(FadeIn::create(0.2f));
        // One turn every 2 s, running alongside the fade.
        light->runAction(RepeatForever::create(RotateBy::create(2.0f, 360.0f)));
    }
    if (bar) {
        bannerText_ = bar->getChildByName<Text>("text");
        // The bar starts at half size, overshoots to 1.5 and settles at 1.2, 0.4 s in all.
        bar->setScale(0.5f);
        bar->runAction(
            Sequence::create(EaseIn::create(ScaleTo::create(0.2f, 1.5f), 1.0f), ScaleTo::create(0.2f, 1.2f)));
    }
    growTall(root_->getChildByName("gif_0"), 0.3f);
    growTall(root_->getChildByName("gif_1"), 0.4f);
    growTall(root_->getChildByName("gif_2"), 0.3f);
    // Testing stars in the condition skips the loop when the layout has no such node. The bursts
    // share one spot, and each draws its own random picture.
    for (int i = 0; stars && i < 4; ++i) {
        ParticleSystem* burst = ParticleSystem::create("starexp.plist");
        if (!burst) {
            continue;
        }
        burst->setPosition(359.0f, 808.0f);
        burst->setSpriteFrame("youwin_star_" + std::to_string(Random::instance().randomInt(1, 7)) + ".png");
        stars->addChild(burst);
        // Held back at first and restarted after 0.3 s, just as gif_0 and gif_2 begin to grow. The
        // burst runs this action itself, so it still exists when the lambda uses it.
        burst->stopSystem();
        burst->runAction(
            Sequence::create(DelayTime::create(0.3f), CallFunc::create([burst] { burst->resetSystem(); })));
    }
    // The consolation is the default, so the winning line appears only after a call to
    // showOutcome(true).
    showOutcome(false);
    runAction(Sequence::create(DelayTime::create(kShowTime), CallFunc::create([this] { backClick(); })));
    return true;
}

void BattleWinDialogLayer::showOutcome(bool won)
{
    if (bannerText_) {
        SetLanguageText(bannerText_,
                        won ? "You win, please keep it." : "Do not be discouraged, try next time.",
                        kBannerWidth);
    }
}

void BattleWinDialogLayer::backClick()
{
    if (closed_) {
        return;
    }
    // Set before the callback, so that a callback which calls backClick again returns at the top.
    closed_ = true;
    if (callback) {
        const auto run = callback;
        run();
    }
    notifyClosed();
    removeFromParent();
}
