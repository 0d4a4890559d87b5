#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "scenes/BaseFunction.h"
#include "state/Manager.h"
#include "state/SceneTable.h"
#include "support/ShippedGameTest.h"

#include <map>

namespace gametest {

// A menu scene as the subclasses build one: the bar and the bubbles on a node.
struct ProbeMenuScene : BaseFunction {
    bool init() override
    {
        if (!BaseFunction::init()) {
            return false;
        }
        auto* bg = engine::Node::create();
        bg->setName("bg");
        addChild(bg);
        effectNode = bg;
        return true;
    }
};

// Shipped content with the tables and sheets loaded, and plain layers
// standing in for the scenes a menu or result screen leads to, counted by id.
class MenuSceneFixture : public ShippedGameTest {
protected:
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        for (QzSceneManage id : {QzSceneManage::GAME, QzSceneManage::CHALLENGE_GAME,
                                 QzSceneManage::MAIN_SCENE, QzSceneManage::REWARD, QzSceneManage::SETTINGS}) {
            SceneTable::set(id, [this, id] {
                ++opened[id];
                return engine::Layer::create();
            });
        }
    }

    // A fresh menu scene running on screen.
    ProbeMenuScene* runMenuScene(bool withBar = true)
    {
        auto* layer = engine::createRef<ProbeMenuScene>();
        if (withBar) {
            layer->addTopLayer();
        }
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        driver.runScene(scene);
        return layer;
    }

    std::map<QzSceneManage, int> opened;
};

} // namespace gametest
