/*
 * Checks how Manager moves between scenes and what it remembers on the way: game mode, song
 * indexes, last menu scene, end results, home-click listener and loading spinner. A table maps
 * scene ids to layer factories; goScene looks the id up, builds the layer at once and leaves the
 * swap to the end of the frame, so tests call driver.step() before they look at the new running
 * scene. The fixture fills the table with counting layers, so no real scene is needed.
 */
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "state/Manager.h"
#include "state/SceneTable.h"
#include "support/GameTest.h"

namespace {

using gametest::GameTest;

// A layer that counts how many were set up.
struct ProbeLayer : engine::Layer {
    // Static because the factories make the layers out of the test's reach; it carries over
    // between tests, so a test that reads it sets it to 0 first.
    static int created;
    bool init() override
    {
        ++created;
        return Layer::init();
    }
};
int ProbeLayer::created = 0;

struct ManagerScenesTest : GameTest {
    void SetUp() override
    {
        GameTest::SetUp();
        // Covers the ids 0 to 11, so that goScene finds a factory for the scenes used below. The
        // empty scene started afterwards gives the tests a running scene to compare with and to
        // hang the spinner on.
        for (int id = 0; id <= 11; ++id) {
            SceneTable::set(static_cast<QzSceneManage>(id), [] { return engine::createRef<ProbeLayer>(); });
        }
        driver.runScene(engine::Scene::create());
    }
    void TearDown() override
    {
        // The table is static and would otherwise keep these factories after the test.
        SceneTable::clear();
        GameTest::TearDown();
    }
};

TEST_F(ManagerScenesTest, GameWrappersSetModeSongsAndTheLastMenuScene)
{
    EXPECT_EQ(Manager::getLastFunctionScene(), 1);
    Manager::goGameScene(12);
    EXPECT_EQ(Manager::getCurGameSongIndex(), 12);
    EXPECT_EQ(Manager::getCurRankSongIndex(), 12);
    EXPECT_EQ(Manager::getGameModel(), GameModel::NORMAL);
    EXPECT_EQ(Manager::getLastPlaySoundIndex(), 12);
    // The rank index follows the game's song on goGameScene but can then be moved alone; the
    // challenge started next still plays song 12.
    Manager::setCurRankSongIndex(40);
    EXPECT_EQ(Manager::getCurRankSongIndex(), 40);
    Manager::goChallengeGameScene();
    EXPECT_EQ(Manager::getGameModel(), GameModel::CHALLENGE);
    EXPECT_EQ(Manager::getCurGameSongIndex(), 12);

    Manager::goScene(QzSceneManage::REWARD);
    EXPECT_EQ(Manager::getLastFunctionScene(), 3);
    // These three are not remembered as menu scenes, so the value stays at 3 from REWARD.
    for (QzSceneManage id : {QzSceneManage::END, QzSceneManage::GAME, QzSceneManage::MORE_GAME}) {
        Manager::goScene(id);
    }
    EXPECT_EQ(Manager::getLastFunctionScene(), 3);
    Manager::goScene(QzSceneManage::SETTINGS);
    EXPECT_EQ(Manager::getLastFunctionScene(), 4);

    GameOverInfo result;
    result.score = 77;
    Manager::goEndScene(result);
    EXPECT_EQ(Manager::getEndGameInfo().score, 77);
    BattleGameInfo battle;
    battle.songIndex = 5;
    battle.players.resize(2);
    Manager::goBattleGameScene(battle);
    EXPECT_EQ(Manager::getGameModel(), GameModel::BATTLE);
    EXPECT_EQ(Manager::getBattleGameInfo().players.size(), 2u);
}

TEST_F(ManagerScenesTest, GoSceneSetsTheLayerUpAtOnceAndSwapsAtTheFrameEnd)
{
    ProbeLayer::created = 0;
    engine::Scene* before = engine::Director::getInstance().getRunningScene();
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    EXPECT_EQ(ProbeLayer::created, 1);
    EXPECT_EQ(engine::Director::getInstance().getRunningScene(), before);
    driver.step();
    EXPECT_NE(engine::Director::getInstance().getRunningScene(), before);
}

TEST_F(ManagerScenesTest, UnregisteredSceneLogsAndChangesNothing)
{
    // Empties what SetUp registered, so the lookup for SETTINGS fails and the last menu scene
    // keeps its starting value of 1.
    SceneTable::clear();
    engine::Scene* before = engine::Director::getInstance().getRunningScene();
    Manager::goScene(QzSceneManage::SETTINGS);
    driver.step();
    EXPECT_EQ(engine::Director::getInstance().getRunningScene(), before);
    EXPECT_EQ(Manager::getLastFunctionScene(), 1);
    EXPECT_TRUE(driver.logs().contains("no scene is registered for id 4"));
}

TEST_F(ManagerScenesTest, NoteQueuedBeforeASceneSwitchNeverSounds)
{
    Manager::playPianoSoundEffect("c1.mp3");
    // Switching scenes drops the waiting note, so it can't sound in the scene that follows.
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    EXPECT_EQ(Manager::getWillPlayPianoSound(), "");
}

TEST_F(ManagerScenesTest, HomeClickSlotBelongsToItsLatestOwner)
{
    Manager::homeClick(); // nothing set: nothing happens
    int a = 0, b = 0;
    // The owners serve as addresses that tell the listeners apart; their values are not used.
    int ownerA = 0, ownerB = 0;
    Manager::addHomeClickListener([&] { ++a; }, &ownerA);
    // There is one slot: the second listener replaces the first, which is why a stays 0.
    Manager::addHomeClickListener([&] { ++b; }, &ownerB);
    Manager::homeClick();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // The old game leaves after its successor registered: the slot stays.
    Manager::removeHomeClickListener(&ownerA);
    Manager::homeClick();
    EXPECT_EQ(b, 2);
    Manager::removeHomeClickListener(&ownerB);
    Manager::homeClick();
    EXPECT_EQ(b, 2);
}

TEST_F(ManagerScenesTest, OneSpinnerAtATimeTurningThirtyDegreesEveryThreeTenths)
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    const size_t children = scene->getChildrenCount();
    Manager::showLoading(nullptr);
    // A second call while the spinner shows must not add another, and the second hideLoading below
    // must do no harm.
    Manager::showLoading(nullptr);
    ASSERT_EQ(scene->getChildrenCount(), children + 1);
    engine::Node* holder = scene->getChildren().back();
    EXPECT_EQ(holder->getLocalZOrder(), 999);
    engine::Node* icon = holder->getChildren().front();
    EXPECT_EQ(icon->getPosition(), engine::Vec2(360, 640));
    driver.step(1);
    EXPECT_FLOAT_EQ(icon->getRotation(), 30.0f) << "the first turn comes at once";
    driver.step(16);
    EXPECT_FLOAT_EQ(icon->getRotation(), 30.0f);
    driver.step(1); // 0.3 s after the first turn
    EXPECT_FLOAT_EQ(icon->getRotation(), 60.0f);
    // A turn takes 18 frames, so 180 frames add ten turns of 30 degrees to the 60 reached so far.
    driver.step(18 * 10);
    EXPECT_FLOAT_EQ(icon->getRotation(), 360.0f) << "twelve positions per 3.6 s";
    Manager::hideLoading();
    Manager::hideLoading();
    EXPECT_EQ(scene->getChildrenCount(), children);
}

TEST_F(ManagerScenesTest, StoredSocialLoginAndFriendsLists)
{
    FacebookInfo me;
    me.userId = "42";
    me.userName = "Ann";
    me.avatar = "http://a/b.jpg";
    Manager::setLoginFacebook(me);
    EXPECT_EQ(Manager::getLoginFacebook().userName, "Ann");
    Manager::setFacebookFriendsList("42", R"({"friends":[]})");
    EXPECT_EQ(Manager::getFacebookFriendsList("42"), R"({"friends":[]})");
    // Lists are kept per user id, so an id without one reads as an empty JSON object.
    EXPECT_EQ(Manager::getFacebookFriendsList("43"), "{}");
}

} // namespace
