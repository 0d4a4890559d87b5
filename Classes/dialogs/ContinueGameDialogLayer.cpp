#include "dialogs/ContinueGameDialogLayer.h"

ContinueGameDialogLayer* ContinueGameDialogLayer::create(int continueCount)
{
    return engine::createRef<ContinueGameDialogLayer>(continueCount);
}

ContinueGameDialogLayer::~ContinueGameDialogLayer() = default;

bool ContinueGameDialogLayer::init(int count)
{
    if (!BaseDialogLayer::init())
        return false;
    continueCount = count;
    return true;
}

void ContinueGameDialogLayer::onExit()
{
    BaseDialogLayer::onExit();
}

void ContinueGameDialogLayer::backClick()
{
    if (isClosing)
        return;
    if (cancelCallback)
        cancelCallback();
    close();
}

void ContinueGameDialogLayer::buttonTouch(engine::Ref*, engine::Widget::TouchEventType)
{
}

void ContinueGameDialogLayer::close()
{
    if (isClosing)
        return;
    isClosing = true;
    notifyClosed();
    removeFromParent();
}

void ContinueGameDialogLayer::onVideoAdLoaded(bool)
{
}
void ContinueGameDialogLayer::showCountdownDigit(int)
{
}
void ContinueGameDialogLayer::stopCountdown()
{
}
