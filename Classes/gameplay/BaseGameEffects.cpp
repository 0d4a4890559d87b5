// Background effects: the eyes that glance and blink, and the level
// effects that exchange the picture with particles and diamonds.
#include "gameplay/BaseGame.h"

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {
// eyesClose sets a lid's whole content size at each step, so the width has to be given again along
// with the new height.
constexpr float kLidWidth = 45.0f;
float randomFloat(double low, double high)
{
    return static_cast<float>(randomReal(low, high));
}
} // namespace

// Both pupils get the same signed offset from their own rest position, so they glance the same
// way: -4 puts them at x 285.66 and 434.93. The targets are absolute, so glances do not add up to
// a drift. The next glance is queued even without an eye node.
void BaseGame::eyesBallAction()
{
    if (eyeNode) {
        const float sign = randomReal(-1.0, 1.0) > 0.0 ? 1.0f : -1.0f;
        const float offset = sign * randomFloat(1.0, 8.0);
        if (Node* pupil = eyeNode->getChildByName("eye_yanjin")) {
            pupil->runAction(MoveTo::create(0.35f, Vec2(289.66f + offset, 95.9f)));
        }
        if (Node* pupil = eyeNode->getChildByName("eye_yanjin_0")) {
            pupil->runAction(MoveTo::create(0.35f, Vec2(438.93f + offset, 95.9f)));
        }
    }
    runAction(Sequence::create(DelayTime::create(randomFloat(0.5, 3.0)),
                               CallFunc::create([this]() { eyesBallAction(); })));
}

void BaseGame::eyesLidAction()
{
    if (eyeNode) {
        for (const char* name : {"Panel_yanpi", "Panel_yanpi_0"}) {
            if (Node* lid = eyeNode->getChildByName(name)) {
                eyesClose(lid, 1);
            }
        }
    }
    runAction(Sequence::create(DelayTime::create(randomFloat(2.0, 10.0)),
                               CallFunc::create([this]() { eyesLidAction(); })));
}

// Moves the lid by 1.5 per call and queues itself until the blink is done. From 20 it grows to 41,
// turns, shrinks to 18.5 and ends on 20, where the next blink starts.
void BaseGame::eyesClose(Node* lid, int direction)
{
    float h = lid->getContentSize().height;
    bool last = false;
    if (h >= 41.0f && direction > 0) {
        direction = -1;
    }
    // Snapping to 18.5 before the last step makes the blink end on exactly 20, whatever height it
    // began at.
    if (h < 20.0f && direction < 0) {
        h = 18.5f;
        direction = 1;
        last = true;
    }
    h += static_cast<float>(direction) * 1.5f;
    lid->setContentSize(Size(kLidWidth, h));
    if (!last) {
        // The action runs on the lid itself, and the tiny delay leaves the next step to a later
        // action update instead of recursing at once.
        lid->runAction(
            Sequence::create(DelayTime::create(0.0001f),
                             CallFunc::create([this, lid, direction]() { eyesClose(lid, direction); })));
    }
}

void BaseGame::showSceneEffect(int effect)
{
    const char* file = effect == 1 ? "main_ui_backgroubd_1_2.png" : "main_ui_backgroubd_1_3.png";
    Texture2D* texture = backgroundTextures_[effect == 1 ? 1 : 2].get();
    Sprite* fresh = texture ? Sprite::createWithTexture(texture) : Sprite::create(file);
    // The old picture stays for the second the new one needs to fade in, so no gap shows between
    // them. Its child diamonds go with it.
    if (bgSprite) {
        bgSprite->setLocalZOrder(0);
        bgSprite->runAction(Sequence::create(DelayTime::create(1.0f), RemoveSelf::create()));
    }
    const Size win = Director::getInstance().getWinSize();
    fresh->setPosition(win.width / 2.0f, win.height / 2.0f);
    fresh->setOpacity(0);
    rootNode->addChild(fresh, 0);
    fresh->runAction(FadeIn::create(1.0f));
    // Set before the diamonds start, because they are added to whatever bgSprite points to.
    bgSprite = fresh;

    if (effect == 1) {
        createDiamondEffectCallfunc(true);
        return;
    }
    if (ParticleSystem* particles = ParticleSystem::create("game_speed_up_particle.plist")) {
        particles->setPosition(win.width / 2.0f, -0.2f * win.height);
        fresh->addChild(particles);
    }
    // The running stream renews itself without end, so it is stopped before the sparse one starts;
    // otherwise both would go on side by side.
    Action* stream = getActionByTag(kDiamondActionTag);
    if (stream && !stream->isDone()) {
        stopAction(stream);
    }
    createDiamondEffectCallfunc(false);
}

void BaseGame::createDiamondEffectCallfunc(bool dense)
{
    const float next = dense ? 0.8f : 1.2f;
    const float peak = dense ? randomFloat(50.0, 150.0) : randomFloat(20.0, 80.0);
    if (bgSprite) {
        Sprite* diamond = Sprite::createWithSpriteFrameName("main_ui_backgroubd_3.png");
        diamond->setPosition(randomFloat(320.0, 420.0), randomFloat(100.0, 120.0));
        diamond->setScale(randomFloat(0.03, 0.1));
        diamond->setOpacity(100);
        bgSprite->addChild(diamond);
        // The two fades share the time of the scaling and the move: with t = 10 the diamond
        // brightens for 2 seconds and fades for 8, then removes itself.
        const float t = randomFloat(6.0, 12.0);
        diamond->runAction(Sequence::create(
            Spawn::create(Sequence::create(FadeTo::create(t / 5.0f, static_cast<uint8_t>(peak)),
                                           FadeOut::create(t * 4.0f / 5.0f)),
                          ScaleTo::create(t, randomFloat(0.5, 1.1)),
                          MoveBy::create(t, Vec2(randomFloat(-500.0, 500.0), randomFloat(500.0, 1500.0)))),
            RemoveSelf::create()));
    }
    Action* again = Sequence::create(
        DelayTime::create(next), CallFunc::create([this, dense]() { createDiamondEffectCallfunc(dense); }));
    // Each round creates a new action, so each needs the tag for showSceneEffect to find the
    // stream.
    again->setTag(kDiamondActionTag);
    runAction(again);
}
