/*
 * Shows a short text on a panel that pops up, stays a moment and fades, after which the layer
 * removes itself. init does everything: it measures the label, sizes the panel to it and starts
 * two timed sequences, so the caller only has to add the layer to a scene.
 */
#include "dialogs/MessageDialogLayer.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "state/Manager.h"

using namespace engine;

MessageDialogLayer* MessageDialogLayer::create(const std::string& text)
{
    return createRef<MessageDialogLayer>(text);
}

bool MessageDialogLayer::init(const std::string& text)
{
    if (!Layer::init()) {
        return false;
    }
    const LanguageStruct language = Manager::getLanguageStruct();
    // A missing or negative scale counts as 1, which keeps the font at 46.
    const float scale = language.fontScale > 0.0f ? language.fontScale : 1.0f;
    Label* label = Label::createWithTTF(text, language.fontName, 46.0f * scale, Size(480.0f, 0.0f),
                                        TextHAlignment::Center);
    label->setTextColor(Color4B(59, 82, 96, 255));

    const Size win = Director::getInstance().getWinSize();
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrameName("rank_head.png", Rect(20, 20, 10, 10));
    panel->setCascadeOpacityEnabled(true);
    // The label wraps at 480 and its height follows the text, so the panel grows with it: a label
    // 100 high gives a panel 250 high.
    panel->setContentSize(Size(550.0f, label->getContentSize().height + 150.0f));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(win.width / 2.0f, win.height / 2.0f);
    label->setPosition(panel->getContentSize().width / 2.0f, panel->getContentSize().height / 2.0f);
    panel->addChild(label);
    addChild(panel, 2);

    LayerColor* shelter = LayerColor::create(Color4B(0, 0, 0, 0), win.width, win.height);
    shelter->setPosition(0, 0);
    addChild(shelter, 1);

    panel->setOpacity(0);
    panel->setScale(0.5f);
    shelter->runAction(
        Sequence::create(FadeTo::create(0.3f, 150), DelayTime::create(0.8f), FadeOut::create(0.3f)));
    // The steps add up to 0.3 + 0.8 + 0.3 = 1.4 seconds, the value of kLifetime, and the shelter
    // runs on the same times. A changed duration has to be changed in all three places. The
    // removal comes last, since it may destroy the layer.
    panel->runAction(Sequence::create(Spawn::create(FadeIn::create(0.3f), ScaleTo::create(0.3f, 1.0f)),
                                      DelayTime::create(0.8f), FadeOut::create(0.3f),
                                      CallFunc::create([this] { removeFromParentAndCleanup(true); })));
    return true;
}
