// The start of the game against the local score server: the start-up login
// of the loading scene, its retry from the main scene, a slow and a garbled
// server, and the main scene's requests across a rebuild.
#include "integration/network/OnlineFixture.h"

#include "app/MenuScenes.h"
#include "app/ResultScenes.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "plugins/ads/ScriptedAdPlugin.h"
#include "scenes/Loading.h"
#include "scenes/MainScene.h"
#include "scenes/Start.h"
#include "state/Manager.h"
#include "state/ResourcePaths.h"
#include "state/SceneTable.h"
#include "state/ServerSettings.h"
#include "support/ShippedGameTest.h"

#include <stdexcept>

namespace integration {
namespace {

// Steps the game's loading, intro, result and main scenes against the local score server and
// checks what ends up on screen, in Manager and in the server's request log. The fixture changes
// settings shared by the whole process (resource paths, promotion address, ad plug-in, scene
// table) and restores or clears them in TearDown. A test that needs a held or garbled answer
// arranges it before it opens a scene, because the scene sends its request while it is being built
// or first stepped. After that the test steps the driver until a screen or an answer appears.
class LaunchOnlineTest : public OnlineTest {
protected:
    void SetUp() override
    {
        gametest::resetSingletons();
        OnlineTest::SetUp();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        previousRoot_ = files.getResourceRoot();
        previousPaths_ = files.getSearchPaths();
        files.setResourceRoot(ARPENWELL_SOURCE_DIR);
        files.setSearchPaths(gameSearchPaths());
        // The lists go elsewhere, so that the server's faults meet the logins.
        previousPromotion_ = ServerSettings::getPromotionServerUrl();
        ServerSettings::setPromotionServerUrl("http://127.0.0.1:9/");
        ads_ = std::make_shared<ads::ScriptedAdPlugin>();
        ads::AdPlugin::setCurrent(ads_);
        MainScene::resetRunState();
        SceneTable::clear();
        registerMenuScenes();
    }
    void TearDown() override
    {
        // The director goes first, while the scene table, ad plug-in and texture caches that its
        // scenes may use are still in place.
        engine::Director::destroyInstance();
        MainScene::resetRunState();
        SceneTable::clear();
        ads::AdPlugin::setCurrent(nullptr);
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        OnlineTest::TearDown();
        gametest::resetSingletons();
        engine::FileUtils::getInstance().setResourceRoot(previousRoot_);
        engine::FileUtils::getInstance().setSearchPaths(previousPaths_);
        ServerSettings::setPromotionServerUrl(previousPromotion_);
    }
    // Tells which screen is up by casting the first child of the running scene. The result is null
    // for another type of layer, for a scene without children and for no scene at all, so a caller
    // must wait for the screen before it dereferences the pointer.
    template <typename T> T* screen() const
    {
        engine::Scene* scene = driver_->runningScene();
        return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren().front())
                                                      : nullptr;
    }
    void start() { driver_->runScene(Loading::createScene()); }
    size_t requestsTo(const std::string& method, const std::string& path)
    {
        size_t n = 0;
        for (const auto& entry : requestLog()) {
            // The && binds tighter than the ?:, so an entry adds 1 only when both method and path
            // match, and 0 otherwise.
            n += entry["method"] == method && entry["path"] == path ? 1 : 0;
        }
        return n;
    }
    std::shared_ptr<ads::ScriptedAdPlugin> ads_;

private:
    std::string previousRoot_;
    std::vector<std::string> previousPaths_;
    std::string previousPromotion_;
};

TEST_F(LaunchOnlineTest, AColdStartLogsInAsAGuestTakesTheServersProgressAndOpensTheIntro)
{
    start();
    ASSERT_TRUE(stepUntil([&] { return screen<Start>() != nullptr; }));
    const PlayerInfo me = Manager::getMyPlayerInfo();
    EXPECT_FALSE(me.id.empty());
    EXPECT_EQ(Manager::getLoginStatus(), LoginStatus::QUICK);
    EXPECT_EQ(requestsTo("POST", "/v2/user"), 1u);
    // The server's record becomes the local progress on a first start, with a floor of 1 for the
    // level and 0 for the coins.
    EXPECT_EQ(Manager::getPlayerLevel(), std::max(1, me.level));
    EXPECT_EQ(Manager::getCoinNumber(), std::max(0, me.coin));
}

TEST_F(LaunchOnlineTest, ASlowLoginHoldsTheHandOverUntilItAnswers)
{
    // This choice has to come before start(): with it the loading scene hands over to MainScene,
    // without it to the Start intro, as in the cold start above.
    Manager::setIsNotFirstStartGame();
    hold("/v2/user", "login");
    start();
    // Looks the scene up again on each call and throws if it is gone, so an early hand-over fails
    // the test with a message instead of a null dereference.
    auto loading = [&]() -> Loading& {
        Loading* shown = screen<Loading>();
        if (!shown) {
            throw std::runtime_error("the loading scene is not showing");
        }
        return *shown;
    };
    // Once the load steps are done, the held login is what the hand-over still waits for, so the
    // two seconds stepped below test that wait alone.
    ASSERT_TRUE(stepUntil([&] { return loading().getLoadStep() == Loading::kStepsAfterLoad; }));
    EXPECT_FALSE(loading().getIsLoginFinished());
    driver_->stepSeconds(2.0f);
    EXPECT_NE(screen<Loading>(), nullptr) << "no hand-over before the login has answered";
    release("login");
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }));
    EXPECT_FALSE(Manager::getMyPlayerInfo().id.empty());
}

TEST_F(LaunchOnlineTest, AGarbledServerStillReachesTheMainSceneWhichLogsInAgain)
{
    Manager::setIsNotFirstStartGame();
    engine::UserDefault::getInstance().setInt("_c_n_",
                                              250); // stored, not uploaded: the faults meet the logins
    fault("kind=not_json&count=3&path=/v2/user");   // the first try and both retries
    start();
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }));
    EXPECT_EQ(Manager::getCoinNumber(), 250) << "nothing stored is lost";
    // The start-up login failed three times; the main scene's own login,
    // sent while it was built, succeeded.
    ASSERT_TRUE(stepUntil([&] { return !Manager::getMyPlayerInfo().id.empty(); }));
    // Three garbled answers to the loading scene plus the main scene's one good login make 4.
    EXPECT_EQ(requestsTo("POST", "/v2/user"), 4u);
    // Checked a second time because the login has answered by now: unlike on a first start, the
    // server's coins must not replace the stored 250.
    EXPECT_EQ(Manager::getCoinNumber(), 250) << "a later start keeps the stored coins";
}

TEST_F(LaunchOnlineTest, ARebuiltMainSceneKeepsItsWorldBestRequest)
{
    const std::string champion = quickLoginId("device-champion", "Champion");
    // The record is uploaded before the guest signs in, so the world's best belongs to another
    // player. Its speed of 5125.0 appears in the tip divided by 1000, as 5.125.
    ASSERT_EQ(uploadPlayer(playerRecord(champion, 0, 0, 5125.0)).status, 200);
    signInAsGuest();
    Manager::setIsNotFirstStartGame();
    MainScene::setMainSceneMode(0);
    hold("/rank/speed", "best"); // the first scene's request is still out when it is rebuilt
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    // A step after each goScene lets that scene run, so the first one has sent its request before
    // the second replaces it.
    driver_->step();
    Manager::goScene(QzSceneManage::MAIN_SCENE); // as a sign-in makes a fresh one
    driver_->step();
    ASSERT_TRUE(waitUntilHeld(1));
    release("best");
    // Walks from the running scene to the text on every call, since a pointer kept from the first
    // scene would not belong to the rebuilt one.
    auto tip = [&] {
        MainScene* main = screen<MainScene>();
        auto* list = main->getChildren().front()->getChildByName<engine::ListView>("ListView");
        return dynamic_cast<engine::Text*>(list->getChildByPath("Panel_1/Text_tip_0"))->getString();
    };
    ASSERT_TRUE(stepUntil([&] { return tip().find("5.125") != std::string::npos; }))
        << "the old scene's leave dropped the new scene's request: " << tip();
    // Searching backwards from position 0 can match only at the start, so this checks that the tip
    // begins with the translated label.
    EXPECT_EQ(tip().rfind(Manager::getLanguageText("-World's Best:", {}), 0), 0u) << tip();
}

TEST_F(LaunchOnlineTest, AMainSceneAfterTheResultKeepsItsWorldBestRequest)
{
    registerResultScenes();
    // The test only passes through the game scene on its way to the result, so a bare layer is
    // enough.
    SceneTable::set(QzSceneManage::GAME, [] { return engine::Layer::create(); });
    const std::string champion = quickLoginId("device-champion", "Champion");
    ASSERT_EQ(uploadPlayer(playerRecord(champion, 0, 0, 6250.0)).status, 200);
    signInAsGuest();
    Manager::setIsNotFirstStartGame();
    MainScene::setMainSceneMode(0);
    Manager::goGameScene(0);
    driver_->step();
    GameOverInfo result;
    result.score = 30;
    Manager::goEndScene(result); // its uploads and rank request go out
    driver_->step();
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    driver_->step();
    // The lambda below dereferences screen<MainScene>() unchecked, so the scene must be showing
    // before it is called.
    ASSERT_NE(screen<MainScene>(), nullptr);
    auto tip = [&] {
        auto* list = screen<MainScene>()->getChildren().front()->getChildByName<engine::ListView>("ListView");
        return dynamic_cast<engine::Text*>(list->getChildByPath("Panel_1/Text_tip_0"))->getString();
    };
    // The uploaded 6250.0 is shown as 6.250.
    ASSERT_TRUE(stepUntil([&] { return tip().find("6.250") != std::string::npos; }))
        << "the result's leave dropped the main scene's request: " << tip();
}

TEST_F(LaunchOnlineTest, ALoginAnswerForAMainSceneThatLeftTouchesNothing)
{
    Manager::setIsNotFirstStartGame();
    hold("/v2/user", "login");
    Manager::goScene(QzSceneManage::MAIN_SCENE); // its login retry goes out
    driver_->step();
    SceneTable::set(QzSceneManage::REWARD, [] { return engine::Layer::create(); });
    Manager::goScene(QzSceneManage::REWARD);
    driver_->step();
    // Releases what the pool still holds of the old scene before the login is let go, so that the
    // answer comes when the scene has really left.
    engine::AutoreleasePool::current().drain();
    ASSERT_TRUE(waitUntilHeld(1));
    release("login");
    // The login still counts without its scene: the player's id reaches Manager.
    ASSERT_TRUE(stepUntil([&] { return !Manager::getMyPlayerInfo().id.empty(); }));
    ASSERT_TRUE(settle());
    SUCCEED() << "the answer found no scene and left it alone";
}

} // namespace
} // namespace integration
