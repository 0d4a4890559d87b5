/*
 * Carries out one login round trip: facebookLoginRequest shows the spinner and starts the network
 * login, whose answer arrives in onFacebookLoginResult. A failure shows a message and removes the
 * node after a pause; a success runs the caller's callback and then goes home or removes the node.
 * isRequesting turns away a second request while one is pending.
 */
#include "dialogs/BaseFacebookLogin.h"

#include "dialogs/LoadingDialogLayer.h"
#include "network/Network.h"
#include "state/Manager.h"

#include "engine/actions/Actions.h"

using namespace engine;

BaseFacebookLogin* BaseFacebookLogin::create()
{
    return createRef<BaseFacebookLogin>();
}

bool BaseFacebookLogin::init()
{
    if (!Node::init()) {
        return false;
    }
    isRequesting = false;
    loadingDialog = LoadingDialogLayer::create("Loading...");
    if (!loadingDialog) {
        return false;
    }
    addChild(loadingDialog, 1000);
    loadingDialog->showShelter(true);
    return true;
}

void BaseFacebookLogin::onExit()
{
    Node::onExit();
    Network::getInstance()->stopThirdLogin();
}

void BaseFacebookLogin::facebookLoginRequest(bool goHome, std::function<void()> callback)
{
    if (isRequesting || Manager::getLoginStatus() == LoginStatus::THIRD) {
        return;
    }
    isRequesting = true;
    loadingDialog->show(true);
    // Expires when the node is destroyed along with alive_, so a late answer is dropped before it
    // touches this.
    std::weak_ptr<bool> alive = alive_;
    Network::getInstance()->thirdLogin(
        [this, alive, goHome, callback](bool ok) {
            if (alive.lock()) {
                onFacebookLoginResult(ok, goHome, callback);
            }
        },
        2, true);
}

void BaseFacebookLogin::onFacebookLoginResult(bool ok, bool goHome, std::function<void()> callback)
{
    isRequesting = false;
    loadingDialog->show(false);
    if (!ok) {
        Network::getInstance()->stopThirdLogin();
        Manager::displayMessage("Facebook login fail!");
        runAction(Sequence::create(DelayTime::create(kFailureLinger), RemoveSelf::create()));
        return;
    }
    Manager::setLastLoginStatus(LoginStatus::THIRD);
    Network::getInstance()->getFacebookFriendsAndUpdateHttp();
    RefPtr<BaseFacebookLogin> keep(this); // the callback may remove this node
    if (callback) {
        callback();
    }
    // Going home leaves the node to the scene change; when the player stays on the screen, it has
    // to remove itself.
    if (goHome) {
        Manager::goScene(QzSceneManage::MAIN_SCENE);
    } else {
        removeFromParent();
    }
}
