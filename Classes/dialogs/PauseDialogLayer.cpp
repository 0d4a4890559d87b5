/*
 * Offers resume, restart and the way back to the menu while a game is paused. init pops the
 * buttons up one after another, and buttonTouch sends a finished touch to backClick, restart or
 * backToMenu. Resuming goes from backClick through an optional countdown to finishResume, which
 * calls resumeCallback, reports the closing and removes the dialog. isStartGame decides whether
 * there is a countdown and whether a restart is possible; isResuming blocks a second resume.
 */
#include "dialogs/PauseDialogLayer.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

using namespace engine;

PauseDialogLayer* PauseDialogLayer::create()
{
    return createRef<PauseDialogLayer>();
}

PauseDialogLayer::~PauseDialogLayer() = default;

bool PauseDialogLayer::init()
{
    if (!BaseDialogLayer::init()) {
        return false;
    }
    isResuming = false;
    // init sets this, so a caller whose game has not begun has to call setIsStartGame(false) after
    // create.
    isStartGame = true;
    rootNode = loadLayout("pauseDialogLayer.csb");
    shelterLayer = shelter_;
    resumeButton = rootNode->getChildByName<Layout>("resumeButton");
    restartButton = rootNode->getChildByName<Layout>("restartButton");
    backButton = rootNode->getChildByName<Layout>("backButton");

    if (shelterLayer) {
        shelterLayer->setOpacity(0);
        shelterLayer->runAction(FadeIn::create(0.3f));
    }
    float delay = 0.0f;
    for (Layout* panel : {resumeButton, restartButton, backButton}) {
        if (!panel) {
            continue;
        }
        panel->setScale(0.0f);
        auto* pop = Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.1f, 1.0f));
        // The start is staggered by 0.2 seconds: the buttons begin at 0, 0.2 and 0.4, and as each
        // pop takes 0.3 the last one is done at 0.7. A missing button leaves no gap, because the
        // delay grows only for those present.
        panel->runAction(delay > 0.0f ? static_cast<Action*>(Sequence::create(DelayTime::create(delay), pop))
                                      : pop);
        delay += 0.2f;
        panel->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
        SetLanguageText(panel->getChildByName<Text>("text"), "", 320.0f);
    }
    return true;
}

void PauseDialogLayer::showImmediately()
{
    if (shelterLayer) {
        // The opening actions are stopped first; still running, they would overwrite the final
        // values set here.
        shelterLayer->stopAllActions();
        shelterLayer->setOpacity(255);
    }
    for (Layout* panel : {resumeButton, restartButton, backButton}) {
        if (panel) {
            panel->stopAllActions();
            panel->setOpacity(255);
            panel->setScale(1.0f);
        }
    }
}

void PauseDialogLayer::backClick()
{
    if (isResuming) {
        return;
    }
    // Nothing sets this back to false, so a dialog resumes once and is then used up.
    isResuming = true;
    for (Layout* panel : {resumeButton, restartButton, backButton}) {
        if (panel) {
            // The dialog stays on screen during the countdown, so the buttons are disabled to keep
            // a restart or a way out from cutting into it.
            panel->setEnabled(false);
            panel->runAction(FadeOut::create(0.1f));
        }
    }
    if (shelterLayer) {
        shelterLayer->runAction(FadeOut::create(0.2f));
    }
    if (!isStartGame) {
        // Nothing to count down to: the game goes back to its ready state.
        finishResume();
        return;
    }
    const LanguageStruct language = Manager::getLanguageStruct();
    Label* label = Label::createWithTTF("3", language.fontName, 100.0f * language.fontScale);
    if (!label) {
        finishResume();
        return;
    }
    label->setTextColor(Color4B(255, 255, 0, 255));
    const Size window = Director::getInstance().getWinSize();
    label->setPosition(Vec2(window.width / 2.0f, window.height / 2.0f));
    label->setScale(0.0f);
    addChild(label);
    // Builds a new sequence for each digit, because one action object cannot stand at three places
    // of a running sequence. A cycle lasts 0.3 + 0.4 + 0.3 = 1 second, so with the first delay of
    // 0.2 the game resumes after 3.2 seconds.
    auto cycle = [] {
        return Sequence::create(ScaleTo::create(0.3f, 2.0f), DelayTime::create(0.4f), FadeOut::create(0.3f));
    };
    label->runAction(Sequence::create(
        DelayTime::create(0.2f), cycle(), CallFunc::create([this, label] { nextCountdownDigit(label, "2"); }),
        cycle(), CallFunc::create([this, label] { nextCountdownDigit(label, "1"); }), cycle(),
        CallFunc::create([this] { finishResume(); })));
}

void PauseDialogLayer::nextCountdownDigit(Label* label, const char* digit)
{
    // The previous cycle left the label transparent and at double size; both are reset so that the
    // next digit can grow from nothing.
    label->setOpacity(255);
    label->setScale(0.0f);
    label->setString(digit);
}

void PauseDialogLayer::finishResume()
{
    // Keeps the dialog alive through its own removal.
    RefPtr<PauseDialogLayer> self(this);
    if (resumeCallback) {
        // The copy stays valid even if the callback replaces or clears resumeCallback. It runs
        // before notifyClosed and the removal, so the dialog is still in place during the call.
        const auto callback = resumeCallback;
        callback();
    }
    notifyClosed();
    removeFromParent();
}

void PauseDialogLayer::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    auto* panel = dynamic_cast<Node*>(sender);
    if (!panel) {
        return;
    }
    if (type == Widget::TouchEventType::BEGAN) {
        // The press dims the button and only a cancelled touch brightens it again. After a
        // finished touch the dialog fades out or the scene changes.
        panel->runAction(FadeTo::create(0.05f, 150));
        Manager::playButtonClickSoundEffect();
    } else if (type == Widget::TouchEventType::CANCELED) {
        panel->runAction(FadeIn::create(0.3f));
    } else if (type == Widget::TouchEventType::ENDED) {
        if (panel == resumeButton) {
            backClick();
        } else if (panel == restartButton) {
            restart();
        } else if (panel == backButton) {
            backToMenu();
        }
    }
}

void PauseDialogLayer::restart()
{
    // A game that has not begun has nothing to restart, so this takes the resume path, which skips
    // the countdown in that case.
    if (!isStartGame) {
        backClick();
        return;
    }
    Manager::calculateTime();
    // A normal game restarts with its current song; any other game model goes to the challenge
    // scene.
    if (Manager::getGameModel() == GameModel::NORMAL) {
        Manager::useLife(1);
        Manager::goGameScene(Manager::getCurGameSongIndex());
    } else {
        Manager::useLife(2);
        Manager::goChallengeGameScene();
    }
}

void PauseDialogLayer::backToMenu()
{
    // Starting a game takes no life (useLife only asks), so a game left
    // before its start has none to give back: the stored lives stay true.
    Manager::goScene(static_cast<QzSceneManage>(Manager::getLastFunctionScene()));
}
