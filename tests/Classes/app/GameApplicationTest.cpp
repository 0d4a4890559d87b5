/*
 * Runs the application's launch, surface, background and foreground hooks on the headless driver
 * and reads the outcome back from the director, the file utilities, the logs and the running
 * scene. The launch checks go through one helper that empties the search paths, calls the launch
 * hook and steps a frame. The pause checks put a scene up first and then call the background hook
 * before the foreground one. A small layer with a home click listener plays the game there, and
 * the last test repeats the trip with the real game scene.
 */
#include "Classes/scenes/LaunchSceneFixture.h"

#include "app/GameplayScenes.h"
#include "dialogs/PauseDialogLayer.h"
#include "engine/actions/Actions.h"
#include "engine/platform/SurfaceAttributes.h"
#include "scenes/Loading.h"
#include "ui/BaseDialogLayer.h"

namespace {

using launchtest::LaunchSceneTest;

class GameApplicationTest : public LaunchSceneTest {
protected:
    // Emptying the search paths first means the list checked later comes from onLaunch alone, even
    // when one test launches several times. A failed ASSERT returns from this helper, not from the
    // test that called it.
    void launch()
    {
        engine::FileUtils::getInstance().setSearchPaths({});
        ASSERT_TRUE(application.onLaunch());
        driver.step();
    }
    GameApplication application;
};

TEST_F(GameApplicationTest, OnlyAScreenTallerThanSixteenByNineLogsItsSizes)
{
    struct Case {
        engine::Size frame;
        bool logs;
    };
    // The heights divided by the widths are about 2.17, 1.78 and 1.6. The middle case is exactly
    // 16:9, so it pins the comparison as strict.
    const Case cases[] = {{{1080, 2340}, true}, {{1080, 1920}, false}, {{1200, 1920}, false}};
    for (const Case& c : cases) {
        // Without this the lines logged by the first, tall case would still be found in the later
        // rounds.
        driver.logs().clear();
        driver.view().setFrameSize(c.frame);
        launch();
        EXPECT_EQ(driver.logs().contains("屏幕分辨率  :1080.0 x"), c.logs)
            << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(driver.logs().contains("vissize   :"), c.logs);
        EXPECT_EQ(engine::Director::getInstance().getWinSize(), engine::Size(720, 1280));
        EXPECT_EQ(driver.view().getResolutionPolicy(), engine::ResolutionPolicy::ShowAll);
    }
}

TEST_F(GameApplicationTest, LaunchSetsRateSearchPathsAndStartsTheLoadingScene)
{
    launch();
    EXPECT_DOUBLE_EQ(engine::Director::getInstance().getAnimationInterval(), 1.0 / 60.0);
    const std::vector<std::string> expected = {"res",       "res/song",     "res/music",      "res/csb",
                                               "res/fonts", "res/texture",  "res/pianoSound", "res/plist",
                                               "res/DB",    "res/particle", "res/armature"};
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), expected);
    EXPECT_NE(screen<Loading>(), nullptr);
    // The bare name has no folder, so finding it shows that the paths set by the launch lead to
    // the shipped data.
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist("songBasicInfo.csv"));
    for (QzSceneManage id : {QzSceneManage::MAIN_SCENE, QzSceneManage::START, QzSceneManage::REWARD,
                             QzSceneManage::SETTINGS, QzSceneManage::MORE_GAME}) {
        EXPECT_TRUE(SceneTable::has(id)) << static_cast<int>(id);
    }
}

TEST_F(GameApplicationTest, TheSurfaceAsksForFullColourDepthAndStencil)
{
    engine::SurfaceAttributes a;
    application.onSurfaceAttributes(a);
    EXPECT_EQ(std::vector<int>({a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
}

// A game stand-in that opens a pause dialog from the home click, as the games do.
struct PausingGame : engine::Layer {
    void onEnter() override
    {
        Layer::onEnter();
        // The listener captures this and is registered under this as its key, so onExit must
        // remove it with the same key before the layer goes away.
        Manager::addHomeClickListener(
            [this] {
                ++pauses;
                auto* dialog = engine::createRef<BaseDialogLayer>();
                dialog->setName("pauseDialog");
                addChild(dialog, 999);
            },
            this);
    }
    void onExit() override
    {
        Layer::onExit();
        Manager::removeHomeClickListener(this);
    }
    int pauses = 0;
};

TEST_F(GameApplicationTest, BackgroundPausesARunningGameAndForegroundKeepsItsDialogOpen)
{
    engine::RefPtr<PausingGame> held(engine::createRef<PausingGame>());
    ASSERT_TRUE(held);
    PausingGame* game = held.get();
    // Ten seconds for 360 degrees outlasts the frames stepped below, so the angle shows whether
    // time passes for the game.
    game->runAction(engine::RotateBy::create(10.0f, 360.0f));
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(game);
    driver.runScene(scene);

    application.onBackground();
    EXPECT_EQ(game->pauses, 1);
    EXPECT_FALSE(engine::Director::getInstance().isAnimating());
    // Read after the pause, so it is the baseline for both checks: equal while in the background,
    // larger after the return.
    const float turned = game->getRotation();
    driver.step(30);
    EXPECT_FLOAT_EQ(game->getRotation(), turned) << "nothing moves in the background";

    application.onForeground();
    EXPECT_TRUE(engine::Director::getInstance().isAnimating());
    driver.step(30);
    EXPECT_GT(game->getRotation(), turned);
    EXPECT_NE(game->getChildByName("pauseDialog"), nullptr) << "the pause dialog stays open";
    EXPECT_EQ(game->pauses, 1);
    EXPECT_EQ(driver.sounds().records().size(), 0u) << "neither hook touches audio";
}

TEST_F(GameApplicationTest, InAMenuBackgroundOnlyStopsTheLoop)
{
    launch();
    application.onBackground();
    EXPECT_FALSE(engine::Director::getInstance().isAnimating());
    // Loading may go on or may already be finished after the return, so the later check asks just
    // that the count has not dropped.
    const int loaded = shown<Loading>().getLoadedCount();
    driver.step(5);
    application.onForeground();
    EXPECT_TRUE(engine::Director::getInstance().isAnimating());
    EXPECT_GE(shown<Loading>().getLoadedCount(), loaded);
}

} // namespace

namespace {

// Finds a pause dialog anywhere under the running scene.
bool pauseDialogShown(engine::Node* node)
{
    if (dynamic_cast<PauseDialogLayer*>(node)) {
        return true;
    }
    // A null node passes the cast above but not this loop, which is why the test asserts a running
    // scene before it searches.
    for (engine::Node* child : node->getChildren()) {
        if (pauseDialogShown(child)) {
            return true;
        }
    }
    return false;
}

TEST_F(GameApplicationTest, TheHomeKeyOverARealGameOpensItsPauseDialogWhichComingBackLeavesOpen)
{
    loadGameData();
    registerGameplayScenes();
    Manager::setIsNotFirstStartGame(); // the very first game never pauses
    Manager::goGameScene(0);
    driver.step(2);
    ASSERT_NE(driver.runningScene(), nullptr);
    ASSERT_FALSE(pauseDialogShown(driver.runningScene()));
    application.onBackground();
    EXPECT_TRUE(pauseDialogShown(driver.runningScene()));
    application.onForeground();
    // The dialog has to survive two seconds of running frames, not just the moment of the return.
    driver.stepSeconds(2.0f);
    EXPECT_TRUE(pauseDialogShown(driver.runningScene()));
}

} // namespace
