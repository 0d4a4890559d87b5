/*
 * Covers the scene with a shelter and a captioned panel while something is awaited. The layer is
 * built once, hidden and transparent, and show then fades it in or out as often as needed, with
 * shown_ holding the wanted state. The icon turns from init on, also while the layer is hidden.
 */
#include "dialogs/LoadingDialogLayer.h"

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Text.h"
#include "ui/LanguageText.h"

using namespace engine;

LoadingDialogLayer* LoadingDialogLayer::create(std::string captionKey)
{
    return createRef<LoadingDialogLayer>(captionKey);
}

bool LoadingDialogLayer::init(std::string captionKey)
{
    if (!Layer::init()) {
        return false;
    }
    root_ = LayoutReader::createNode("loadingDialogLayer.csb");
    addChild(root_);
    shelter_ = root_->getChildByName("shelterLayer");
    panel_ = root_->getChildByName("bg");
    caption_ = root_->getChildByPath<Text>("bg/text");
    if (Node* icon = root_->getChildByPath("bg/icon")) {
        icon->runAction(RepeatForever::create(RotateBy::create(4.0f, 360.0f)));
    }
    setString(captionKey);
    shown_ = false;
    setVisible(false);
    for (Node* node : {shelter_, panel_}) {
        if (node) {
            node->setOpacity(0);
        }
    }
    return true;
}

void LoadingDialogLayer::show(bool shown)
{
    // Calls are not counted: after two show(true) a single show(false) hides the overlay.
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    for (Node* node : {shelter_, panel_}) {
        if (node) {
            // An unfinished fade-out ends with a callback that hides the layer. Unless it is
            // stopped here, a quick show(true) would be followed by that callback and vanish
            // again.
            node->stopAllActions();
        }
    }
    if (shown) {
        setVisible(true);
        for (Node* node : {shelter_, panel_}) {
            if (node) {
                node->runAction(FadeIn::create(0.3f));
            }
        }
        return;
    }
    if (shelter_) {
        shelter_->runAction(FadeOut::create(0.3f));
    }
    // The hiding callback needs a node to run on. That is the panel if there is one; otherwise the
    // shelter, which is already fading, so a delay of equal length stands in for the fade.
    Node* fader = panel_ ? panel_ : shelter_;
    if (fader) {
        fader->runAction(Sequence::create(panel_ ? static_cast<FiniteTimeAction*>(FadeOut::create(0.3f))
                                                 : DelayTime::create(0.3f),
                                          CallFunc::create([this] { setVisible(false); })));
    } else {
        setVisible(false);
    }
}

void LoadingDialogLayer::showShelter(bool shown)
{
    if (shelter_) {
        shelter_->setVisible(shown);
    }
}

void LoadingDialogLayer::setString(std::string key)
{
    SetLanguageText(caption_, key, -1);
}
