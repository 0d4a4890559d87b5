// The shipped content and the battle scenes on a headless engine, for the
// battle benchmarks, with a finger that plays the battle game's tiles.
#pragma once

#include "app/BattleScenes.h"
#include "gameplay/BattleGame.h"
#include "gameplay/NoteTile.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SceneTable.h"

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/testing/HeadlessDriver.h"
#include "plugins/host/HostActivity.h"
#include "plugins/host/TestHost.h"

#include <memory>

#include <string>

namespace benchsupport {

inline void loadBattleScreens()
{
    // A host that reports a network, as a phone online would.
    static std::shared_ptr<host::TestHost> online = [] {
        auto h = std::make_shared<host::TestHost>();
        h->setAnswer("isConnectionAvailable", true);
        return h;
    }();
    host::HostActivityClass::setInstance(online);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(ARPENWELL_BENCH_SOURCE_DIR);
    files.setSearchPaths(gameSearchPaths());
    engine::DeviceLocale::setOverride("en_US.UTF-8");
    Manager::initGameData();
    for (const char* sheet :
         {"avatar", "battle", "emotion_material", "endlayer", "game", "main", "common", "country_material"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
    }
    registerBattleScenes();
    SceneTable::set(QzSceneManage::MAIN_SCENE, [] { return engine::Layer::create(); });
}

inline BattleGame* runningBattleGame(engine::HeadlessDriver& driver)
{
    return dynamic_cast<BattleGame*>(driver.screenLayer());
}

// Touches each tile as it comes down and holds long tiles to their end.
class TileFinger {
public:
    void beforeFrame(engine::HeadlessDriver& driver, BattleGame& game)
    {
        if (held_ && !(held_->getType() == NoteTile::LONG && held_->getIsHolding())) {
            driver.release(at_);
            held_.reset();
            return;
        }
        const auto& tiles = game.getNoteTiles();
        if (held_ || tiles.empty() || !game.getIsTouchEnabled() || game.getIsPaused()) {
            return;
        }
        engine::RefPtr<NoteTile> tile = tiles.front();
        const engine::Vec2 world = tile->getParent()->convertToWorldSpace(tile->getPosition());
        if (world.y < 260.0f) {
            at_ = world + engine::Vec2(90.0f, 60.0f);
            driver.press(at_);
            held_ = tile;
        }
    }

private:
    engine::RefPtr<NoteTile> held_;
    engine::Vec2 at_;
};

} // namespace benchsupport
