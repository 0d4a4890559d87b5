// The screen-test fixture itself: shipped content through the search paths,
// nodes found from a screen opened by a scene change, taps and holds by path.
#include "support/ShippedGameTest.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "state/Manager.h"
#include "state/SceneTable.h"
#include "ui/Base.h"

namespace {

using engine::Widget;
using gametest::ShippedGameTest;

// A screen with a panel holding a button, to be reached by path.
struct ProbeScreen : engine::Layer {
    // Filled in the order the touches arrive, so a test can compare the whole sequence.
    std::vector<Widget::TouchEventType> events;
    bool init() override
    {
        if (!Layer::init()) {
            return false;
        }
        auto* panel = engine::Node::create();
        panel->setName("panel");
        // The panel sets no size, so the button's centre in the world is the sum of both
        // positions: 100 + 300 and 200 + 400.
        panel->setPosition(engine::Vec2(100.0f, 200.0f));
        addChild(panel);
        auto* button = engine::Button::create();
        button->setName("okButton");
        // The button has no picture to take its size from, so the size set next has to stand; it
        // is the area a tap can hit.
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(engine::Size(200.0f, 80.0f));
        button->setPosition(engine::Vec2(300.0f, 400.0f));
        button->addTouchEventListener(
            [this](engine::Ref*, Widget::TouchEventType type) { events.push_back(type); });
        panel->addChild(button);
        return true;
    }
};

struct ShippedGameTestTest : ShippedGameTest {};

TEST_F(ShippedGameTestTest, ShippedTablesAndSheetsLoadThroughTheSearchPaths)
{
    loadGameData();
    EXPECT_EQ(Manager::getSongCount(), 131);
    loadSpriteSheets();
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("main_ui_backgroubd_3.png"),
              nullptr);
    EXPECT_FALSE(driver.logs().contains("not found")) << driver.logs().text();
}

TEST_F(ShippedGameTestTest, NodesOfAScreenOpenedByASceneChangeAreFoundAndTapped)
{
    // The builder has to be in the table before goScene asks for SETTINGS. An empty scene runs
    // first so that the screen comes in by a real change.
    SceneTable::set(QzSceneManage::SETTINGS, [] { return engine::createRef<ProbeScreen>(); });
    driver.runScene(engine::Scene::create());
    Manager::goScene(QzSceneManage::SETTINGS);
    // The new screen is looked up only after a frame has run the scene change.
    driver.step();

    auto* screen = dynamic_cast<ProbeScreen*>(driver.screenLayer());
    ASSERT_NE(screen, nullptr);
    engine::Node* button = driver.find("panel/okButton");
    ASSERT_NE(button, nullptr);
    const engine::Vec2 centre = engine::HeadlessDriver::worldCentre(*button);
    EXPECT_FLOAT_EQ(centre.x, 100.0f + 300.0f);
    EXPECT_FLOAT_EQ(centre.y, 200.0f + 400.0f);

    EXPECT_TRUE(driver.tapNode("panel/okButton"));
    EXPECT_EQ(screen->events, (std::vector<Widget::TouchEventType>{Widget::TouchEventType::BEGAN,
                                                                   Widget::TouchEventType::ENDED}));
    // Drops the tap's two events so that front and back belong to the hold alone; what comes
    // between them is left open.
    screen->events.clear();
    EXPECT_TRUE(driver.holdNode("panel/okButton", 0.5f));
    EXPECT_EQ(screen->events.front(), Widget::TouchEventType::BEGAN);
    EXPECT_EQ(screen->events.back(), Widget::TouchEventType::ENDED);
    EXPECT_FALSE(driver.tapNode("panel/missing"));
}

TEST_F(ShippedGameTestTest, ALayerFreedOffScreenLeavesNoSparkleListener)
{
    loadSpriteSheets();
    driver.runScene(engine::Scene::create());
    {
        // The RefPtr ends with this block, so after it no test code holds the layer.
        engine::RefPtr<Base> base(Base::create());
        base->addTouchEff(true); // never entered the screen
    }
    driver.step();                            // the release pool lets go of it
    driver.tap(engine::Vec2(360.0f, 640.0f)); // a stale listener would call into the freed layer
    // The scene began with no children, so a sparkle added by the tap would show in the count.
    EXPECT_EQ(driver.runningScene()->getChildren().size(), 0u);
}

} // namespace
