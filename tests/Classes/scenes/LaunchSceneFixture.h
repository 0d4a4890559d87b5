#pragma once

// Menu screens over the shipped resources: the eleven search paths of the
// launch, a test host (offline unless told), a scripted ad kit and social
// network, and the menu scenes registered. Other areas' scenes are stand-ins
// that only record that they were opened.

#include "app/GameApplication.h"
#include "app/MenuScenes.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "network/Facebook.h"
#include "network/HttpAvatar.h"
#include "network/Network.h"
#include "network/PomeloOnline.h"
#include "platform/AdMobManager.h"
#include "platform/AppsManager.h"
#include "plugins/ads/ScriptedAdPlugin.h"
#include "plugins/host/TestHost.h"
#include "plugins/social/ScriptedSocialNetwork.h"
#include "scenes/Loading.h"
#include "state/BgMusicManager.h"
#include "state/SceneTable.h"
#include "support/ShippedGameTest.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace launchtest {

// Stands for a scene of another area; remembers its id when built.
struct StandInLayer : engine::Layer {
    QzSceneManage id = QzSceneManage::UNUSED;
};

class LaunchSceneTest : public gametest::ShippedGameTest {
protected:
    void SetUp() override
    {
        gametest::ShippedGameTest::SetUp();
        engine::Log::setStderrEnabled(false);
        // A cold start: no sheet or picture left behind by an earlier test.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        host = std::make_shared<host::TestHost>();
        host->setAnswer("isConnectionAvailable", false);
        host->setAnswer("getUniqueIdentifier", std::string("device-menu-1"));
        host->setAnswer("getCountryCode", std::string("GB"));
        host->setAnswer("getVersion", std::string("2.4.1"));
        host::HostActivityClass::setInstance(host);
        ads = std::make_shared<ads::ScriptedAdPlugin>();
        ads::AdPlugin::setCurrent(ads);
        social = std::make_shared<sdkbox::ScriptedSocialNetwork>();
        sdkbox::PluginFacebook::setSocialNetwork(social);
        SceneTable::clear();
        registerMenuScenes();
        for (QzSceneManage id : {QzSceneManage::GAME, QzSceneManage::CHALLENGE_GAME, QzSceneManage::END,
                                 QzSceneManage::BATTLE}) {
            standIn(id);
        }
    }
    void TearDown() override
    {
        engine::Director::destroyInstance(); // the screens leave while the singletons still stand
        engine::HttpClient::destroyInstance();
        ads::AdPlugin::setCurrent(nullptr);
        sdkbox::PluginFacebook::setSocialNetwork(nullptr);
        host::HostActivityClass::setInstance(nullptr);
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::Log::setStderrEnabled(true);
        gametest::ShippedGameTest::TearDown();
    }

    // What the loading scene leaves behind: tables, texts and the shared sheets.
    static void loadGameData()
    {
        gametest::ShippedGameTest::loadGameData();
        loadSpriteSheets();
    }

    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }
    void tapNode(const engine::Node* node) { driver.tap(centreOf(node)); }
    void pressNode(const engine::Node* node)
    {
        driver.press(centreOf(node));
        driver.step();
    }

    // A stand-in for `id`: opening it is recorded in `opened`.
    void standIn(QzSceneManage id)
    {
        SceneTable::set(id, [this, id]() -> engine::Layer* {
            auto* layer = engine::createRef<StandInLayer>();
            if (layer) {
                layer->id = id;
            }
            opened.push_back(id);
            return layer;
        });
    }

    // Runs the scene of `id` as the first one.
    void runScene(QzSceneManage id)
    {
        engine::Layer* layer = SceneTable::create(id);
        ASSERT_NE(layer, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        driver.runScene(scene);
    }

    // The running scene's layer, as the class it should be.
    template <typename T> T* screen() const
    {
        engine::Scene* scene = driver.runningScene();
        if (!scene || scene->getChildren().empty()) {
            return nullptr;
        }
        return dynamic_cast<T*>(scene->getChildren().front());
    }
    StandInLayer* standInShown() const { return screen<StandInLayer>(); }
    // The running screen when it is a T; the test fails (by exception) when not.
    template <typename T> T& shown() const
    {
        T* layer = screen<T>();
        if (!layer) {
            throw std::runtime_error("the screen shown is not the one expected");
        }
        return *layer;
    }
    // The root node of the running screen's layout.
    template <typename T> engine::Node& layoutOf() const
    {
        const auto& children = shown<T>().getChildren();
        if (children.empty() || !children.front()) {
            throw std::runtime_error("the screen has no layout");
        }
        return *children.front();
    }

    // Steps until `done` or `frames` frames have run; true when it held.
    // Each frame also waits a little, for images decoding on the loader.
    bool stepUntil(const std::function<bool()>& done, int frames = 3000)
    {
        for (int i = 0; i < frames && !done(); ++i) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }

    std::shared_ptr<host::TestHost> host;
    std::shared_ptr<ads::ScriptedAdPlugin> ads;
    std::shared_ptr<sdkbox::ScriptedSocialNetwork> social;
    std::vector<QzSceneManage> opened;
};

} // namespace launchtest
