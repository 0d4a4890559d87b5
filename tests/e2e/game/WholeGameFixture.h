// The real game application headless from an empty writable folder, on the
// shipped content, driven only by touches and the back key at positions read
// from the node tree.
#pragma once

#include "e2e/support/TileFinger.h"

#include "app/GameApplication.h"
#include "dialogs/RankingLayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "gameplay/BaseGame.h"
#include "gameplay/FunctionLayer.h"
#include "plugins/ads/ScriptedAdPlugin.h"
#include "plugins/host/TestHost.h"
#include "plugins/social/ScriptedSocialNetwork.h"
#include "scenes/MainScene.h"
#include "scenes/MoreGame.h"
#include "state/SceneTable.h"
#include "state/ServerSettings.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"
#include "ui/BaseDialogLayer.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>

namespace e2e {

class WholeGameTest : public gametest::ShippedGameTest {
protected:
    void SetUp() override
    {
        gametest::ShippedGameTest::SetUp();
        engine::Log::setStderrEnabled(false);
        host = std::make_shared<host::TestHost>();
        host->setAnswer("isConnectionAvailable", false);
        host->setAnswer("getUniqueIdentifier", std::string("device-e2e-1"));
        host->setAnswer("getCountryCode", std::string("GB"));
        host->setAnswer("getVersion", std::string("2.4.1"));
        host::HostActivityClass::setInstance(host);
        ads = std::make_shared<ads::ScriptedAdPlugin>();
        ads::AdPlugin::setCurrent(ads);
        social = std::make_shared<sdkbox::ScriptedSocialNetwork>();
        sdkbox::PluginFacebook::setSocialNetwork(social);
        MainScene::resetRunState();
        SceneTable::clear();
        // Nothing listens there, so a run meant to be offline reaches no server.
        previousScoreUrl_ = ServerSettings::getScoreServerUrl();
        previousPromotionUrl_ = ServerSettings::getPromotionServerUrl();
        ServerSettings::setScoreServerUrl("http://127.0.0.1:9/");
        ServerSettings::setPromotionServerUrl("http://127.0.0.1:9/");
    }
    void TearDown() override
    {
        engine::Director::destroyInstance();
        engine::HttpClient::destroyInstance();
        MainScene::resetRunState();
        ads::AdPlugin::setCurrent(nullptr);
        sdkbox::PluginFacebook::setSocialNetwork(nullptr);
        host::HostActivityClass::setInstance(nullptr);
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::Log::setStderrEnabled(true);
        ServerSettings::setScoreServerUrl(previousScoreUrl_);
        ServerSettings::setPromotionServerUrl(previousPromotionUrl_);
        gametest::ShippedGameTest::TearDown();
    }

    // As the desktop program starts it: the application sets the search paths.
    void launch()
    {
        engine::FileUtils::getInstance().setSearchPaths({});
        ASSERT_TRUE(application.onLaunch());
        driver.step();
    }

    // The running screen's layer, as the class it should be.
    template <typename T> T* screen() const { return dynamic_cast<T*>(driver.screenLayer()); }

    // The topmost visible node, anywhere under the running scene, whose
    // path from some ancestor is `path` (a dialog opened later wins).
    engine::Node* ui(const std::string& path) const
    {
        engine::Node* found = nullptr;
        std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
            if (!node->isVisible()) {
                return;
            }
            if (engine::Node* hit = node->getChildByPath(path); hit && hit->isVisible()) {
                found = hit;
            }
            for (engine::Node* child : node->getChildren()) {
                visit(child);
            }
        };
        if (engine::Scene* scene = driver.runningScene()) {
            visit(scene);
        }
        return found;
    }
    template <typename T> T* ui(const std::string& path) const { return dynamic_cast<T*>(ui(path)); }
    std::string textOf(const std::string& path) const
    {
        auto* text = ui<engine::Text>(path);
        return text ? text->getString() : std::string("<no text " + path + ">");
    }

    // Taps a node found by `ui`; false when there is none.
    bool tap(const std::string& path)
    {
        engine::Node* node = ui(path);
        if (!node) {
            return false;
        }
        driver.tap(engine::HeadlessDriver::worldCentre(*node));
        driver.step();
        return true;
    }

    // Steps until `done` or `frames` frames; each frame also waits a little,
    // for images decoding and answers coming over the loopback.
    bool stepUntil(const std::function<bool()>& done, int frames = 3000, int sleepMicros = 300)
    {
        for (int i = 0; i < frames && !done(); ++i) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::microseconds(sleepMicros));
        }
        return done();
    }

    // Plays the running game with the finger until `enough`; false when no
    // game runs or it ended first. The finger lets go at the end.
    bool playUntil(const std::function<bool(BaseGame&)>& enough, int maxFrames = 60 * 120)
    {
        TileFinger finger([this](int id, const engine::Vec2& at) { driver.press(at, id); },
                          [this](int id, const engine::Vec2& at) { driver.release(at, id); });
        bool reached = false;
        for (int frame = 0; frame < maxFrames; ++frame) {
            auto* game = screen<BaseGame>();
            if (!game || game->getIsGameOver()) {
                break;
            }
            if (enough(*game)) {
                reached = true;
                break;
            }
            finger.play(*game);
            driver.step();
        }
        finger.releaseAll();
        driver.step();
        tilesPlayed += finger.tilesPressed();
        return reached;
    }
    // Nobody plays: the next tile falls past the bottom.
    bool letTileFall()
    {
        return stepUntil([&] {
            auto* game = screen<BaseGame>();
            return !game || game->getIsGameOver();
        });
    }
    bool playToStarsThenMiss(int stars)
    {
        tilesPlayed = 0;
        return playUntil([stars](BaseGame& game) {
                   return game.getFunctionLayer() && game.getFunctionLayer()->getStarNumber() >= stars;
               }) &&
               letTileFall();
    }
    bool playForSecondsThenMiss(float seconds)
    {
        tilesPlayed = 0;
        int frames = static_cast<int>(seconds / engine::HeadlessDriver::kFrame);
        return playUntil([&frames](BaseGame&) { return --frames < 0; }) && letTileFall();
    }

    // The dialog on top of the running screen, or null.
    BaseDialogLayer* topDialog() const
    {
        auto* base = screen<Base>();
        if (base && !base->getDialogStack().empty()) {
            return base->getDialogStack().back().get();
        }
        auto* game = screen<BaseGame>();
        if (game && !game->getDialogStack().empty()) {
            return game->getDialogStack().back().get();
        }
        return nullptr;
    }

    // Above the main scene's bottom bar of tabs.
    static constexpr float kBottomBarTop = 150.0f;

    // Drags the main scene's card list until the node at `path` lies above
    // the bottom bar and below the top bar, as a player scrolls to it.
    bool scrollTo(const std::string& path)
    {
        if (!ui("ListView") && ui("Node_buttom/Button_home")) {
            tap("Node_buttom/Button_home"); // the cards are on the home tab
            driver.stepSeconds(1.0f);
        }
        for (int tries = 0; tries < 12; ++tries) {
            engine::Node* node = ui(path);
            if (!node) {
                return false;
            }
            const float y = engine::HeadlessDriver::worldCentre(*node).y;
            if (y > kBottomBarTop && y < 1080.0f) {
                driver.stepSeconds(0.5f); // the list comes to rest
                return true;
            }
            const float by = y <= kBottomBarTop ? 400.0f : -400.0f;
            driver.drag(engine::Vec2(360.0f, 640.0f - by / 2.0f), engine::Vec2(360.0f, 640.0f + by / 2.0f),
                        8);
            driver.stepSeconds(1.0f);
        }
        return false;
    }

    // What is on screen, for failure messages.
    std::string where() const
    {
        engine::Node* layer = driver.screenLayer();
        std::string s = layer ? typeid(*layer).name() : std::string("no screen");
        if (BaseDialogLayer* dialog = topDialog()) {
            s += std::string(" under ") + typeid(*dialog).name();
        }
        return s;
    }

    // A number as shown, "x5" or "1,200" read as 5 and 1200; -1 when none.
    int shownNumber(const std::string& path) const
    {
        std::string digits;
        for (char c : textOf(path)) {
            if (c >= '0' && c <= '9') {
                digits += c;
            }
        }
        return digits.empty() ? -1 : std::atoi(digits.c_str());
    }

    // The run's steps, in the order a player takes them.
    void firstStartToResult();
    void resultToMainScene();
    void settingsMoreGamesAndLanguage();
    void dailyReward();
    void freeCoinsByVideo();
    void playFromTheSongList();
    void challenge();
    void achievementRewards();
    // Opens the leaderboard, runs `check` on it and closes it by the back key.
    void rankings(const std::function<void(RankingLayer&)>& check);
    void battleWithoutNetwork();
    void backOut();
    // Starts the program again on the same stored state: the main scene
    // shows what the first run stored.
    void secondStart();

    // What the promoted-games screen shows: nothing without a server.
    virtual void checkMoreGame(MoreGame& screen) { EXPECT_TRUE(screen.getAppDetailsShown().empty()); }
    void expectTopBarShowsTheStore();
    // Touches, then waits until the dialog on top has closed and left the tree.
    bool closesTopDialog(const std::function<void()>& touch);
    void dismissResultDialogs();
    bool tapListItem(const std::string& listPath, int index);
    engine::Node* songPlayButton(int song) const;

    GameApplication application;
    std::shared_ptr<host::TestHost> host;
    std::shared_ptr<ads::ScriptedAdPlugin> ads;
    std::shared_ptr<sdkbox::ScriptedSocialNetwork> social;
    int tilesPlayed = 0;
    int coinsAtFirstGame = 0;

private:
    std::string previousScoreUrl_;
    std::string previousPromotionUrl_;
};

} // namespace e2e
