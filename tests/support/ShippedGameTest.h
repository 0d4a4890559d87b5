#pragma once

#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/testing/HeadlessDriver.h"
#include "network/Facebook.h"
#include "network/HttpAvatar.h"
#include "network/Network.h"
#include "network/PomeloOnline.h"
#include "platform/AdMobManager.h"
#include "platform/AppsManager.h"
#include "platform/LeaderboardManager.h"
#include "state/BgMusicManager.h"
#include "state/GameDataManager.h"
#include "state/Manager.h"
#include "state/ManagerState.h"
#include "state/ResourcePaths.h"
#include "state/SceneTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {

// Every singleton that outlives scenes, back to its first-use state.
inline void resetSingletons()
{
    manager_detail::state() = manager_detail::RunState();
    BgMusicManager::resetInstance();
    AdMobManager::resetInstance();
    AppsManager::resetInstance();
    GameDataManager::resetInstance();
    LeaderboardManager::resetInstance();
    Network::destroyInstance();
    PomeloOnline::destroyInstance();
    HttpAvatar::destroyInstance();
    Facebook::destroyInstance();
}

// A headless run of the game on the shipped content: the real res/ found
// through the game's eleven search paths, a fresh store and clock (the
// driver), English texts, and every singleton reset before and after.
class ShippedGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSingletons();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        previousRoot_ = files.getResourceRoot();
        previousPaths_ = files.getSearchPaths();
        files.setResourceRoot(ARPENWELL_SOURCE_DIR);
        files.setSearchPaths(gameSearchPaths());
        engine::DeviceLocale::setOverride("en_US.UTF-8");
    }
    void TearDown() override
    {
        SceneTable::clear();
        resetSingletons();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(previousRoot_);
        files.setSearchPaths(previousPaths_);
        engine::DeviceLocale::setOverride("");
    }

    // The tables and texts, as the loading screen reads them.
    static void loadGameData() { Manager::initGameData(); }
    // The twelve shared sprite sheets, at once (the loading screen loads
    // them in the background).
    static void loadSpriteSheets()
    {
        for (const char* sheet :
             {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "more_game_material",
              "setting", "songpicture_1", "songpicture_2", "common", "country_material"}) {
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
        }
    }

    engine::HeadlessDriver driver;

private:
    std::string previousRoot_;
    std::vector<std::string> previousPaths_;
};

} // namespace gametest
