/*
 * Prepares the game around the engine's lifecycle callbacks: onLaunch sets up the plugin, view,
 * search paths and scene table, then hands control to the loading scene, while the background and
 * foreground callbacks stop and restart the animation. The order inside onLaunch matters: a view
 * has to exist before its frame size is read, and the scene table is filled before the first scene
 * runs.
 */
#include "app/GameApplication.h"

#include "app/BattleScenes.h"
#include "app/GameplayScenes.h"
#include "app/MenuScenes.h"
#include "app/ResultScenes.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/platform/FileUtils.h"
#include "network/Facebook.h"
#include "platform/AppsManager.h"
#include "platform/HostCallbacks.h"
#include "scenes/Loading.h"

#include "state/Manager.h"
#include "state/ResourcePaths.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

GameApplication::GameApplication() = default;
GameApplication::~GameApplication() = default;

void GameApplication::registerScenes()
{
    registerMenuScenes();
    registerGameplayScenes();
    registerResultScenes();
    registerBattleScenes();
}

void GameApplication::onSurfaceAttributes(engine::SurfaceAttributes& attributes)
{
    // Four channels of 8 bits make 32 bits of colour per pixel; 24 bits of depth and 8 of stencil
    // make another 32.
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
}

bool GameApplication::onLaunch()
{
    // The social plugin is ready before the loading scene's login.
    Facebook::getInstance()->init();
    HostCallbacks::install();

    engine::Director& director = engine::Director::getInstance();
    // A view the director already has is kept; otherwise one of the design size, 720 x 1280, is
    // created.
    if (!director.getView()) {
        engine::RefPtr<engine::View> view(engine::View::create(engine::Size(kDesignWidth, kDesignHeight)));
        director.setView(view.get());
    }
    engine::View* view = director.getView();
    const engine::Size frame = view->getFrameSize();
    // Only logs, and only for screens taller than the design ratio 1280 / 720 = 1.78: 1080 x 2400
    // gives 2.22 and logs, 1200 x 1600 gives 1.33 and does not. The width is tested first so that
    // zero is never a divisor.
    if (frame.width > 0.0f && frame.height / frame.width - kDesignHeight / kDesignWidth > 0.0f) {
        engine::log("屏幕分辨率  :%.1f x %.1f", frame.width, frame.height);
        engine::log("缩放因子    : %f", director.getContentScaleFactor());
        const engine::Size win = director.getWinSize();
        engine::log("winsize   :%.1f x %.1f", win.width, win.height);
        const engine::Size visible = director.getVisibleSize();
        engine::log("vissize   :%.1f x %.1f", visible.width, visible.height);
    }
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    director.setAnimationInterval(1.0 / 60.0);

    engine::FileUtils& files = engine::FileUtils::getInstance();
    for (const std::string& path : gameSearchPaths()) {
        files.addSearchPath(path);
    }

    ::srand48(static_cast<long>(std::time(nullptr)));

    // This is a local copy, so the changed id takes effect only through setSettings; the other
    // settings go back as they were read.
    AppsManager::Settings apps = AppsManager::getInstance()->getSettings();
    apps.ownStoreId = kOwnStoreId;
    AppsManager::getInstance()->setSettings(apps);

    registerScenes();
    director.runWithScene(Loading::createScene());
    return true;
}

void GameApplication::onBackground()
{
    engine::Director::getInstance().stopAnimation();
    Manager::homeClick();
}

void GameApplication::onForeground()
{
    engine::Director::getInstance().startAnimation();
}
