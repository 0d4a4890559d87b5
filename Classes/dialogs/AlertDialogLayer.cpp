/*
 * Builds the alert from its layout and leads the ok button into backClick, which runs the owner's
 * callback, reports the closing and then starts the closing animation, in that order.
 */
#include "dialogs/AlertDialogLayer.h"

#include "engine/layout/LayoutReader.h"
#include "engine/ui/Text.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

AlertDialogLayer* AlertDialogLayer::create(std::string text)
{
    return engine::createRef<AlertDialogLayer>(text);
}

bool AlertDialogLayer::init(std::string text)
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    root_ = loadLayout("alertDialogLayer.csb");
    okButton_ = root_->getChildByPath<engine::Widget>("bg/okButton");
    if (okButton_) {
        okButton_->addTouchEventListener([this](engine::Ref*, engine::Widget::TouchEventType type) {
            HandleButtonPress(okButton_, type, [this] { backClick(); });
        });
    }
    SetLanguageText(root_->getChildByPath<engine::Text>("bg/contentText"), text, -1);
    runPopOpen();
    return true;
}

void AlertDialogLayer::backClick()
{
    if (closing_) {
        return; // the button and the back key close it once
    }
    closing_ = true;
    if (okCallback) {
        // Calling a copy keeps the function object alive while it runs, even if the callback
        // replaces or clears okCallback.
        const auto callback = okCallback;
        callback();
    }
    notifyClosed();
    runPopClose();
}
