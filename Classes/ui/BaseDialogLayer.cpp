/*
 * Gives dialogs their layout loading, close notice and open and close animations. loadLayout finds
 * the two nodes that the animations work on, and each animation skips a node that is null. The
 * open animations set their start values before running, while the close ones start from the
 * current state and end by removing the dialog from its parent.
 */
#include "ui/BaseDialogLayer.h"

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutReader.h"

using namespace engine;

bool BaseDialogLayer::init()
{
    return Layer::init();
}

Node* BaseDialogLayer::loadLayout(const std::string& file)
{
    Node* root = LayoutReader::createNode(file);
    addChild(root);
    setAnimatedNodes(root->getChildByName("shelterLayer"), root->getChildByName("bg"));
    return root;
}

void BaseDialogLayer::setAnimatedNodes(Node* shelter, Node* panel)
{
    shelter_ = shelter;
    panel_ = panel;
}

void BaseDialogLayer::notifyClosed()
{
    if (closeCallback) {
        // The copy keeps the callable alive while it runs, even if closeCallback is reassigned or
        // cleared during the call.
        const auto callback = closeCallback;
        callback(this);
    }
}

void BaseDialogLayer::runPopOpen()
{
    if (shelter_) {
        shelter_->setOpacity(0);
        shelter_->runAction(FadeIn::create(0.2f));
    }
    if (panel_) {
        panel_->setScale(0.5f);
        panel_->setOpacity(0);
        panel_->runAction(Spawn::create(ScaleTo::create(0.2f, 1.0f), FadeIn::create(0.2f)));
    }
}

void BaseDialogLayer::runPopClose()
{
    if (shelter_) {
        shelter_->runAction(FadeOut::create(0.2f));
    }
    // The dialog goes at the end, whatever nodes it has.
    FiniteTimeAction* body = panel_ ? static_cast<FiniteTimeAction*>(
                                          Spawn::create(ScaleTo::create(0.2f, 0.0f), FadeOut::create(0.2f)))
                                    : DelayTime::create(0.2f);
    (panel_ ? panel_ : static_cast<Node*>(this))->runAction(Sequence::create(body, CallFunc::create([this] {
                                                                                 // Removal is the last step of the sequence, so the
                                                                                 // 0.2 s animation is seen in full. Without a panel
                                                                                 // the dialog itself runs a delay of the same length.
                                                                                 removeFromParent();
                                                                             })));
}

void BaseDialogLayer::runBounceOpen()
{
    if (shelter_) {
        shelter_->setOpacity(0);
        shelter_->runAction(FadeIn::create(0.2f));
    }
    if (panel_) {
        panel_->setScale(0.5f);
        panel_->setOpacity(0);
        // The scale overshoots to 1.1 and settles at 0.95 after 0.4 s; the fade runs beside it and
        // ends at 0.3 s.
        panel_->runAction(Sequence::create(EaseIn::create(ScaleTo::create(0.2f, 1.1f), 1.0f),
                                           ScaleTo::create(0.2f, 0.95f)));
        panel_->runAction(FadeIn::create(0.3f));
    }
}

void BaseDialogLayer::runBounceClose()
{
    if (shelter_) {
        shelter_->runAction(FadeOut::create(0.3f));
    }
    // With a panel this lasts 0.2 s plus the longer part of the Spawn, 0.4 s. The delay used
    // without one matches that 0.6 s.
    FiniteTimeAction* body = panel_ ? static_cast<FiniteTimeAction*>(Sequence::create(
                                          EaseOut::create(ScaleTo::create(0.2f, 1.1f), 1.1f),
                                          Spawn::create(FadeOut::create(0.4f), ScaleTo::create(0.2f, 0.0f))))
                                    : DelayTime::create(0.6f);
    (panel_ ? panel_ : static_cast<Node*>(this))->runAction(Sequence::create(body, CallFunc::create([this] {
                                                                                 removeFromParent();
                                                                             })));
}
