/*
 * Asks for a rating. A touch listener on the star frame turns a touch position into a count
 * through chooseAt, starsAt and setStar, and the OK button acts on the count held at that moment.
 * The listener exists just while the dialog is on stage: onEnter creates it and onExit removes it.
 * Once closing_ is set, buttons and new star touches are ignored.
 */
#include "dialogs/CommentDialogLayer.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "platform/JniManager.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

#include <algorithm>
#include <cmath>

using namespace engine;

CommentDialogLayer* CommentDialogLayer::create()
{
    return createRef<CommentDialogLayer>();
}

// Each star covers 20 percent, shifted by 5: 0.5 gives 45 / 20 + 1 = 3.25, so 3 stars. Results
// outside 1 to 5 are clamped, so 0 gives 1 and 1.2 gives 5. Infinite and NaN input returns 1 up
// front, as casting NaN to int is undefined.
int CommentDialogLayer::starsAt(float fraction)
{
    if (!std::isfinite(fraction)) {
        return 1;
    }
    const float percent = fraction * 100.0f;
    const float stars = std::trunc((percent - 5.0f) / 20.0f + 1.0f);
    return static_cast<int>(std::clamp(stars, 1.0f, 5.0f));
}

bool CommentDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    starCount_ = 0;
    root_ = loadLayout("commentDialogLayer.csb");
    Node* bg = panel_;
    if (!bg) {
        bg = root_;
    }
    okButton_ = bg->getChildByName<Widget>("okButton");
    closeButton_ = bg->getChildByName<Widget>("closeButton");
    exitButton_ = bg->getChildByName<Widget>("exitButton");
    starsFrame_ = bg->getChildByName("starsFrame");
    SetLanguageText(bg->getChildByName<Text>("text"), "", 300.0f);
    for (Widget* button : {okButton_, closeButton_, exitButton_}) {
        if (button) {
            SetLanguageText(button->getChildByName<Text>("text"), "", -1.0f);
            button->setTouchEnabled(true);
            button->addTouchEventListener(
                [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        }
    }
    // The count starts at 0 so that this call is not skipped as unchanged and the pictures are
    // set. Pressing OK without touching the stars therefore counts as five.
    setStar(5);
    runBounceOpen();
    return true;
}

// The count is stored even when the layout has no star frame. The range is not checked here;
// chooseAt passes values already clamped by starsAt.
void CommentDialogLayer::setStar(int n)
{
    if (n == starCount_) {
        return;
    }
    starCount_ = n;
    if (!starsFrame_) {
        return;
    }
    for (int i = 1; i <= 5; ++i) {
        if (auto* star = starsFrame_->getChildByName<Sprite>("star" + std::to_string(i))) {
            star->setSpriteFrame(i <= n ? "comment_star_1.png" : "comment_star_2.png");
        }
    }
}

// Needs starsFrame_, which holds because the listener calling this is created just when the frame
// exists. A frame of zero width leaves the count alone.
void CommentDialogLayer::chooseAt(const Vec2& worldPoint)
{
    const float width = starsFrame_->getContentSize().width;
    if (width > 0.0f) {
        setStar(starsAt(starsFrame_->convertToNodeSpace(worldPoint).x / width));
    }
}

void CommentDialogLayer::onEnter()
{
    BaseDialogLayer::onEnter();
    if (!starsFrame_ || starsListener_) {
        return;
    }
    starsListener_ = EventListenerTouchOneByOne::create();
    starsListener_->setSwallowTouches(true);
    starsListener_->onTouchBegan = [this](Touch* touch, Event*) {
        Node* parent = starsFrame_->getParent();
        // The bounding box is in the parent's coordinates, so the touch is converted to the
        // parent's space, not the frame's. Returning false lets the touch pass on; returning true
        // claims it, and its moves then keep choosing stars even outside the frame.
        if (closing_ || !parent ||
            !starsFrame_->getBoundingBox().containsPoint(parent->convertToNodeSpace(touch->getLocation()))) {
            return false;
        }
        chooseAt(touch->getLocation());
        return true;
    };
    starsListener_->onTouchMoved = [this](Touch* touch, Event*) { chooseAt(touch->getLocation()); };
    starsListener_->onTouchEnded = [](Touch*, Event*) {};
    getEventDispatcher().addEventListenerWithSceneGraphPriority(starsListener_.get(), starsFrame_);
}

void CommentDialogLayer::onExit()
{
    if (starsListener_) {
        getEventDispatcher().removeEventListener(starsListener_.get());
        starsListener_ = nullptr;
    }
    BaseDialogLayer::onExit();
}

void CommentDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    if (closing_) {
        return; // rated once: a second tap must not call the host again
    }
    auto* button = dynamic_cast<Widget*>(sender);
    if (button == closeButton_) {
        HandleButtonPress(button, type, [this] { backClick(); });
    } else if (button == okButton_) {
        HandleButtonPress(button, type, [this] {
            // Recorded for either outcome, before the count decides between the host's page (4 or
            // 5) and a thank-you (1 to 3).
            Manager::setIsShowComment();
            if (starCount_ > 3) {
                JniManager().showComment();
            } else {
                Manager::displayMessage("Thanks for your rating.");
            }
            backClick();
        });
    } else if (button == exitButton_) {
        HandleButtonPress(button, type, [] { Director::getInstance().end(); });
    }
}

void CommentDialogLayer::backClick()
{
    if (closing_) {
        return;
    }
    closing_ = true;
    notifyClosed();
    runBounceClose();
}
