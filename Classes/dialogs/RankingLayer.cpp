/*
 * Builds the rank dialog from its layout, slides it in and out, and hands the choice of ranking to
 * the list it hosts. After init has made the list, setRankType passes area and type on to it and
 * picks the matching title. Touches on both buttons arrive in buttonTouch, and the back button
 * leads to backClick, which starts the closing slide and lets the layer remove itself at its end.
 */
#include "dialogs/RankingLayer.h"

#include "dialogs/RankDialogTableViewLayer.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Text.h"

using namespace engine;

RankingLayer* RankingLayer::create()
{
    return createRef<RankingLayer>();
}

bool RankingLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    root_ = loadLayout("rankLayer.csb");
    backButton_ = root_->getChildByName<Widget>("backButton");
    socialButton_ = root_->getChildByName<Widget>("Button_facebook");
    title_ = root_->getChildByName<Text>("Text_title");
    loginTip_ = root_->getChildByName<Text>("Text_login_tip");
    personText_ = root_->getChildByName<Text>("Text_person");
    personIcon_ = root_->getChildByName("person_icon");
    if (socialButton_) {
        socialButton_->setLocalZOrder(2);
    }
    for (Widget* button : {backButton_, socialButton_}) {
        if (button) {
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }
    globalList_ = RankDialogTableViewLayer::create();
    if (!globalList_) {
        return false;
    }
    root_->addChild(globalList_);
    SetLanguageText(loginTip_, "", -1);

    // Opacity has to cascade at both levels, here and on root_, or the fades run on this layer
    // would not reach the widgets inside the layout.
    setCascadeOpacityEnabled(true);
    root_->setCascadeOpacityEnabled(true);
    const float width = Director::getInstance().getWinSize().width;
    // The layer starts one screen width to the right, so the move to x 0 brings it in from the
    // edge.
    setPosition(width, 0);
    setOpacity(150);
    runAction(Spawn::create(EaseExponentialOut::create(MoveTo::create(kSlideTime, Vec2(0, 0))),
                            FadeIn::create(kSlideTime)));
    return true;
}

void RankingLayer::setRankType(RankAreaType area, RankSongType type)
{
    area_ = area;
    songType_ = type;
    globalList_->setVisible(true);
    globalList_->setRankType(area, type);
    if (type == RankSongType::CROWN_AND_STAR) {
        SetLanguageText(title_, "LEADERBOARD ", -1);
    } else if (type == RankSongType::SPEED) {
        SetLanguageText(title_, "SPEED MASTER ", -1);
    } else {
        // The song comes from Manager, not from a parameter, so the current rank song must be set
        // there before this call.
        songIndex_ = Manager::getCurRankSongIndex();
        SetLanguageText(title_, Manager::getSongInfo(songIndex_).name, -1);
    }
    for (Node* node : {static_cast<Node*>(personText_), personIcon_, static_cast<Node*>(socialButton_),
                       static_cast<Node*>(loginTip_)}) {
        if (node) {
            node->setVisible(false);
        }
    }
}

void RankingLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (button == backButton_) {
        HandleButtonPress(button, type, [this] { backClick(); });
    } else if (button) {
        // A button without a job here still goes through the press handling, with an empty action.
        HandleButtonPress(button, type, [] {});
    }
}

void RankingLayer::backClick()
{
    // A second tap during the slide would otherwise report the closing again and stack another set
    // of actions.
    if (closing_) {
        return;
    }
    closing_ = true;
    notifyClosed();
    const float width = Director::getInstance().getWinSize().width;
    runAction(Spawn::create(EaseExponentialOut::create(MoveTo::create(kSlideTime, Vec2(width, 0))),
                            FadeOut::create(kSlideTime)));
    // This sequence lasts as long as the slide above, kSlideTime, so the layer is removed just as
    // it has left the screen.
    runAction(Sequence::create(FadeOut::create(kSlideTime), RemoveSelf::create()));
}
