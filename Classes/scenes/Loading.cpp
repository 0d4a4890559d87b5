/*
 * Prepares the shared resources behind a progress bar and then switches to the next scene. init
 * starts the services, a login and the asynchronous texture loads; their callbacks report through
 * loadedCount and isLoginFinished, which update polls every frame. Once all textures are counted,
 * loadStep advances by one a frame: sprite frames are registered at step 0, the piano notes
 * preloaded at 20, and the handover waits at 40 for the login. The free functions at the top apply
 * a login's result without needing this layer.
 */
#include "scenes/Loading.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "network/Network.h"
#include "platform/AdMobManager.h"
#include "platform/AppsManager.h"
#include "state/GameDataManager.h"
#include "state/Manager.h"
#include "state/SoundTables.h"
#include "ui/LanguageText.h"

#include <algorithm>
#include <string>

using namespace engine;

const std::array<const char*, Loading::kSheetCount> Loading::spriteSheetNames = {
    "avatar.",
    "battle.",
    "emotion_material.",
    "endlayer.",
    "game.",
    "main.",
    "more_game_material.",
    "setting.",
    "songpicture_1.",
    "songpicture_2.",
    "common.",
    "country_material.",
};

void copyServerProgressOnFirstStart()
{
    // On later starts the stored level and coins stay as they are.
    if (!Manager::getIsFirstStartGame()) {
        return;
    }
    const PlayerInfo player = Manager::getMyPlayerInfo();
    // A server may send a level of 0 or a debt; neither may reach the store.
    Manager::setPlayerLevel(std::max(1, player.level));
    Manager::setCoinNumber(std::max(0, player.coin));
}

void applyLoginResult(bool ok, bool social)
{
    if (ok && social) {
        Network::getInstance()->getFacebookFriendsAndUpdateHttp();
    }
    if (ok) {
        copyServerProgressOnFirstStart();
    }
}

Scene* Loading::createScene()
{
    Scene* scene = Scene::create();
    // If the layer fails, the caller still gets a scene, but an empty one.
    if (Loading* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

Loading* Loading::create()
{
    return createRef<Loading>();
}

bool Loading::init()
{
    if (!Layer::init()) {
        return false;
    }
    isLoginFinished = false;
    loadStep = 0;
    loadedCount = 0;

    Manager::initGameData();
    AppsManager::getInstance()->init();
    GameDataManager::getInstance()->init();
    AdMobManager::getInstance()->init();

    rootNode = LayoutReader::createNode("loadingScene.csb");
    addChild(rootNode);
    Node* bg = rootNode->getChildByName("bg");
    if (bg) {
        loadingBar = bg->getChildByPath<LoadingBar>("loadingBarBg/loadingBar");
        if (auto* text = bg->getChildByName<Text>("text")) {
            SetLanguageText(text, "", -1);
        }
    }
    // A missing bar is only logged; loading goes on, and update tests the pointer again.
    if (loadingBar) {
        loadingBar->setPercent(0);
    } else {
        log("Loading: loadingScene.csb has no bg/loadingBarBg/loadingBar");
    }

    startLogin();
    loadFile();
    scheduleUpdate();
    return true;
}

void Loading::startLogin()
{
    const LoginStatus last = Manager::getLastLoginStatus();
    if (last == LoginStatus::THIRD) {
        // Without a stored user id there is nobody to log in again. The status falls back to NONE
        // and the login counts as finished, or the handover would wait forever.
        if (!Manager::getLoginFacebook().userId.empty()) {
            Network::getInstance()->thirdLogin(
                alive_.guard([this](bool ok) { onLoadingLoginDone(ok, true); }), 0, true);
        } else {
            Manager::setLastLoginStatus(LoginStatus::NONE);
            isLoginFinished = true;
        }
        return;
    }
    // The quick login starts from the logout's callback, so the two requests do not overlap.
    Network::getInstance()->logout(false, alive_.guard([this]() { startQuickLogin(); }));
}

void Loading::startQuickLogin()
{
    Network::getInstance()->quickLogin(alive_.guard([this](bool ok) { onLoadingLoginDone(ok, false); }), 2);
}

void Loading::onLoadingLoginDone(bool ok, bool social)
{
    applyLoginResult(ok, social);
    // Set after a failure too, so that a player who cannot log in still gets past this scene.
    isLoginFinished = true;
}

void Loading::loadFile()
{
    TextureCache& textures = TextureCache::getInstance();
    for (const char* stem : spriteSheetNames) {
        textures.addImageAsync(std::string(stem) + "png",
                               alive_.guard([this](Texture2D* texture) { loadingPngCallBack(texture); }));
    }
}

void Loading::loadingPngCallBack(Texture2D*)
{
    // A failed load counts too: the bar must reach its end.
    loadedCount = std::min(loadedCount + 1, kSheetCount);
}

void Loading::update(float)
{
    if (loadingBar) {
        // Six of the twelve sheets give 50 percent.
        loadingBar->setPercent(static_cast<float>(loadedCount) * 100.0f / static_cast<float>(kSheetCount));
    }
    // Nothing below runs until each texture has reported, because the sprite frames refer to those
    // textures.
    if (loadedCount < kSheetCount || handedOver_) {
        return;
    }
    if (loadStep == 0) {
        SpriteFrameCache& frames = SpriteFrameCache::getInstance();
        for (const char* stem : spriteSheetNames) {
            frames.addSpriteFramesWithFile(std::string(stem) + "plist");
        }
    } else if (loadStep == kPreloadStep) {
        // Placed 20 frames after the sprite frames, so that no single frame carries both loads.
        for (const std::string& note : pianoNoteFileNames()) {
            Manager::preloadEffect(note);
        }
    } else if (loadStep == kStepsAfterLoad && isLoginFinished) {
        // Raised before the switch, so a further update cannot ask for it again.
        handedOver_ = true;
        Manager::goScene(Manager::getIsFirstStartGame() ? QzSceneManage::START : QzSceneManage::MAIN_SCENE);
    }
    // The cap holds the step at 40, where the handover is tried each frame until the login
    // finishes. Steps 0 and 20 are passed once.
    loadStep = std::min(loadStep + 1, kStepsAfterLoad);
}

void Loading::onExit()
{
    Layer::onExit();
    alive_.reset();
    // The loading sheet is not among the shared ones and is dropped with this scene.
    SpriteFrameCache::getInstance().removeSpriteFramesFromFile("loading.plist");
    TextureCache::getInstance().removeTextureForKey("loading.png");
}
