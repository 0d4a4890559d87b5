// The shipped content for screen tests against the real servers: the
// eleven search paths over res/, the tables and sheets, the battle scenes
// registered and plain layers standing in for the rest, counted by id.
#pragma once

#include "app/BattleScenes.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SceneTable.h"

#include "engine/core/Layer.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"

#include <map>
#include <string>
#include <vector>

namespace integration {

class ShippedScreens {
public:
    void setUp(std::vector<QzSceneManage> stubs)
    {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        previousRoot_ = files.getResourceRoot();
        previousPaths_ = files.getSearchPaths();
        files.setResourceRoot(ARPENWELL_SOURCE_DIR);
        files.setSearchPaths(gameSearchPaths());
        engine::DeviceLocale::setOverride("en_US.UTF-8");
        Manager::initGameData();
        for (const char* sheet : {"avatar", "battle", "emotion_material", "endlayer", "game", "main",
                                  "common", "country_material", "songpicture_1", "songpicture_2"}) {
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(sheet) + ".plist");
        }
        registerBattleScenes();
        for (QzSceneManage id : stubs) {
            SceneTable::set(id, [this, id] {
                ++opened[id];
                return engine::Layer::create();
            });
        }
    }
    void tearDown()
    {
        SceneTable::clear();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(previousRoot_);
        files.setSearchPaths(previousPaths_);
        engine::DeviceLocale::setOverride("");
    }

    std::map<QzSceneManage, int> opened;

private:
    std::string previousRoot_;
    std::vector<std::string> previousPaths_;
};

} // namespace integration
