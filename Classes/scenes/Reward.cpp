/*
 * Builds the achievements screen from its layout file: back button, title, the reward list on the
 * root node and the background effect. Touches on the back button pass through HandleButtonPress
 * to backClick, which leaves for the main scene.
 */
#include "scenes/Reward.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "scenes/RewardTableViewLayer.h"
#include "state/Manager.h"
#include "ui/ButtonFeedback.h"
#include "ui/LanguageText.h"

using namespace engine;

Scene* Reward::createScene()
{
    Scene* scene = Scene::create();
    // If the layer cannot be made, the caller still gets a scene, but an empty one.
    if (Reward* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

Reward* Reward::create()
{
    return createRef<Reward>();
}

bool Reward::init()
{
    if (!BaseFunction::init()) {
        return false;
    }
    rootNode = LayoutReader::createNode("rewardScene.csb");
    addChild(rootNode);
    backButton = rootNode->getChildByName<Button>("backButton");
    if (backButton) {
        // The screen still opens without the button, after a log line.
        backButton->addTouchEventListener(
            [this](Ref* sender, Widget::TouchEventType type) { buttonTouch(sender, type); });
    } else {
        log("Reward: rewardScene.csb has no backButton");
    }
    if (auto* title = rootNode->getChildByName<Text>("Text_title")) {
        SetLanguageText(title, "", -1);
    }
    // This member comes from the base class and is set ahead of the addBgEffect call below.
    effectNode = rootNode->getChildByName("bg");
    rewardTableView = RewardTableViewLayer::create();
    if (rewardTableView) {
        rootNode->addChild(rewardTableView);
    }
    addBgEffect();
    return true;
}

void Reward::onExit()
{
    BaseFunction::onExit();
}

void Reward::backClick()
{
    Manager::goScene(QzSceneManage::MAIN_SCENE);
}

void Reward::buttonTouch(Ref* sender, Widget::TouchEventType type)
{
    HandleButtonPress(dynamic_cast<Node*>(sender), type, [this, sender] {
        // The sender is compared by address, so another widget sent through this handler would do
        // nothing.
        if (sender == backButton) {
            backClick();
        }
    });
}
