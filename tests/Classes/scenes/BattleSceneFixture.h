// The battle scenes on the shipped content, opened through the scene table,
// with no network: the room's connection attempt fails at once, so its
// handlers are driven directly.
#pragma once

#include "app/BattleScenes.h"
#include "state/Manager.h"
#include "state/SceneTable.h"
#include "support/ShippedGameTest.h"

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "plugins/host/HostActivity.h"
#include "plugins/host/TestHost.h"

#include <map>
#include <memory>

namespace gametest {

class BattleSceneFixture : public ShippedGameTest {
protected:
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        engine::Log::setStderrEnabled(false);
        host_ = std::make_shared<host::TestHost>();
        host_->setAnswer("isConnectionAvailable", false);
        host::HostActivityClass::setInstance(host_);
        loadGameData();
        loadSpriteSheets();
        registerBattleScenes();
        for (QzSceneManage id : {QzSceneManage::MAIN_SCENE, QzSceneManage::BATTLE_GAME}) {
            SceneTable::set(id, [this, id] {
                ++opened[id];
                return engine::Layer::create();
            });
        }
        PlayerInfo me;
        me.id = "me";
        me.name = "Me";
        me.avatar = "1";
        Manager::setMyPlayerInfo(me);
        driver.runScene(engine::Scene::create());
    }
    void TearDown() override
    {
        host::HostActivityClass::setInstance(nullptr);
        engine::Log::setStderrEnabled(true);
        ShippedGameTest::TearDown();
    }

    // Opens the scene through the table and steps until it is on screen.
    template <typename T> T* open(QzSceneManage id)
    {
        Manager::goScene(id);
        driver.step();
        return dynamic_cast<T*>(driver.screenLayer());
    }

    static PlayerInfo player(const std::string& id, int seat, const std::string& name = "")
    {
        PlayerInfo p;
        p.id = id;
        p.name = name.empty() ? id : name;
        p.seatNum = seat;
        p.avatar = "2";
        return p;
    }

    std::shared_ptr<host::TestHost> host_;
    std::map<QzSceneManage, int> opened;
};

} // namespace gametest
