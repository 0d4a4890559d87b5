#include "dialogs/PauseDialogLayer.h"

PauseDialogLayer* PauseDialogLayer::create()
{
    return engine::createRef<PauseDialogLayer>();
}

PauseDialogLayer::~PauseDialogLayer() = default;

bool PauseDialogLayer::init()
{
    return BaseDialogLayer::init();
}

void PauseDialogLayer::backClick()
{
    if (isResuming)
        return;
    isResuming = true;
    finishResume();
}

void PauseDialogLayer::showImmediately()
{
}
void PauseDialogLayer::buttonTouch(engine::Ref*, engine::Widget::TouchEventType)
{
}
void PauseDialogLayer::nextCountdownDigit(engine::Label*, const char*)
{
}

void PauseDialogLayer::finishResume()
{
    if (resumeCallback)
        resumeCallback();
    notifyClosed();
    removeFromParent();
}
