/*
 * Routes the back key, keeps the open dialogs in order and draws the touch sparkles of a scene
 * layer. onEnter installs a key listener that leads to onBackKey, which looks at dialogStack_
 * first and falls back on backClick. initDialogLayer puts a dialog both on that stack and in the
 * node tree; closeCallback takes it off the stack only, and its node stays until it is removed
 * separately. Sparkles need addTouchEff(true), whose listener lasts until onExit.
 */
#include "ui/Base.h"

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Sprite.h"
#include "ui/BaseDialogLayer.h"

#include <algorithm>

using namespace engine;

Base* Base::create()
{
    return createRef<Base>();
}

Scene* Base::createScene()
{
    Scene* scene = Scene::create();
    scene->addChild(create());
    return scene;
}

bool Base::init()
{
    if (!Layer::init()) {
        return false;
    }
    touchEffListener_.reset();
    isAddTouchEff_ = false;
    return true;
}

Base::~Base()
{
    // A layer freed without ever leaving the screen still owns a
    // fixed-priority listener, which is not tied to the node.
    if (touchEffListener_ && Director::hasInstance()) {
        getEventDispatcher().removeEventListener(touchEffListener_.get());
    }
}

void Base::onEnter()
{
    Layer::onEnter();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* event) { onBackKey(code, event); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

void Base::onExit()
{
    Layer::onExit();
    if (touchEffListener_) {
        getEventDispatcher().removeEventListener(touchEffListener_.get());
        touchEffListener_.reset();
        // Clearing the flag lets addTouchEff(true) install a new listener after the layer comes
        // back; onEnter does not do that by itself.
        isAddTouchEff_ = false;
    }
}

void Base::onBackKey(KeyCode code, Event*)
{
    if (code != KeyCode::Back) {
        return;
    }
    if (!dialogStack_.empty()) {
        // The extra reference keeps the dialog alive through backClick, because its closeCallback
        // erases the reference held by the stack.
        RefPtr<BaseDialogLayer> top = dialogStack_.back();
        top->backClick();
        return;
    }
    backClick();
}

void Base::initDialogLayer(BaseDialogLayer* dialog)
{
    if (!dialog) {
        return;
    }
    dialog->closeCallback = [this](BaseDialogLayer* closing) { removeDialog(closing); };
    dialogStack_.emplace_back(dialog);
    addChild(dialog, 999);
}

void Base::removeDialog(BaseDialogLayer* dialog)
{
    // A dialog that is not on the stack, such as one reported closed twice, is ignored.
    auto it = std::find(dialogStack_.begin(), dialogStack_.end(), dialog);
    if (it != dialogStack_.end()) {
        dialogStack_.erase(it);
    }
}

void Base::addTouchEff(bool on)
{
    // Passing false does not switch the sparkles off, and a second true adds no second listener.
    if (!on || isAddTouchEff_) {
        return;
    }
    isAddTouchEff_ = true;
    touchEffListener_ = EventListenerTouchOneByOne::create();
    touchEffListener_->onTouchBegan = [this](Touch* touch, Event* event) { return touchBegan(touch, event); };
    touchEffListener_->onTouchMoved = [this](Touch* touch, Event* event) { touchMoved(touch, event); };
    touchEffListener_->onTouchEnded = [this](Touch* touch, Event* event) { touchEnded(touch, event); };
    // touchBegan claims each touch by returning true, so swallowing would keep those touches from
    // the buttons and tiles below.
    touchEffListener_->setSwallowTouches(false);
    getEventDispatcher().addEventListenerWithFixedPriority(touchEffListener_.get(), -1);
}

bool Base::touchBegan(Touch* touch, Event*)
{
    addTouchEff(touch->getLocation());
    return true;
}

void Base::touchMoved(Touch*, Event*)
{
}

void Base::touchEnded(Touch*, Event*)
{
}

void Base::addTouchEff(const Vec2& point)
{
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene) {
        return;
    }
    Random& random = Random::instance();
    // Each touch gives ten sprites that grow from 0 to between 0.1 and 0.2 while drifting 50 to
    // 100 up and at most 40 sideways, fading over the same 1 to 3 s. RemoveSelf then takes them
    // out of the scene, or they would pile up.
    for (int i = 0; i < 10; ++i) {
        Sprite* sparkle = Sprite::createWithSpriteFrameName("main_ui_backgroubd_3.png");
        sparkle->setPosition(point);
        sparkle->setScale(0.0f);
        sparkle->setOpacity(255);
        scene->addChild(sparkle);
        const float d = static_cast<float>(random.randomReal(1.0, 3.0));
        const float s = static_cast<float>(random.randomReal(0.1, 0.2));
        const float dx = static_cast<float>(random.randomReal(-40.0, 40.0));
        const float dy = static_cast<float>(random.randomReal(50.0, 100.0));
        sparkle->runAction(
            Sequence::create(EaseSineOut::create(Spawn::create(MoveBy::create(d, Vec2(dx, dy)),
                                                               ScaleTo::create(d, s), FadeOut::create(d))),
                             RemoveSelf::create()));
    }
}
