// A battle against the real server's computer opponents opened from the
// main scene's battle card, as a player would: the card, the room filling
// with bots, start, the game played by a finger, the result, back home.
#include "integration/battle/BattleFixture.h"
#include "integration/battle/ShippedScreens.h"

#include "app/MenuScenes.h"
#include "gameplay/BattleGame.h"
#include "gameplay/NoteTile.h"
#include "scenes/Battle.h"
#include "scenes/BattleEnd.h"
#include "scenes/MainScene.h"

#include "engine/core/Scene.h"

#include <thread>

namespace integration {
namespace {

class MainSceneBattleTest : public BattleTest {
protected:
    void SetUp() override
    {
        battleOptions_.botWaitMs = 300;
        battleOptions_.countdownMs = 500;
        battleOptions_.autoStartMs = 60000; // announced, but only the start button starts it
        battleOptions_.pointIntervalMs = 200;
        BattleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        screens_.setUp({});
        registerMenuScenes();
        MainScene::resetRunState();
        MainScene::setMainSceneMode(0); // the cards
        Manager::setIsNotFirstStartGame();
        driver_->runScene(engine::Scene::create());
        me_ = signInAsGuest();
        Manager::setCoinNumber(100);
    }
    void TearDown() override
    {
        MainScene::resetRunState();
        screens_.tearDown();
        BattleTest::TearDown();
    }

    template <typename T> T* screen() const { return dynamic_cast<T*>(driver_->screenLayer()); }
    static engine::Vec2 centreOf(const engine::Node& node)
    {
        const engine::Size size = node.getContentSize();
        return node.convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    ShippedScreens screens_;
    std::string me_;
};

TEST_F(MainSceneBattleTest, TheBattleCardLeadsThroughABattleWithBotsAndBackHome)
{
    Manager::goScene(QzSceneManage::MAIN_SCENE);
    driver_->step(2);
    ASSERT_NE(screen<MainScene>(), nullptr);
    driver_->stepSeconds(1.5f); // the cards slide in
    engine::Node* go =
        screen<MainScene>()->getChildren().front()->getChildByPath("ListView/Panel_0/Button_go");
    ASSERT_NE(go, nullptr);
    driver_->tap(centreOf(*go));
    ASSERT_TRUE(stepUntil([&] { return screen<Battle>() != nullptr; }));

    // Waits on the server run game time no faster than real time: the room's 30 s guard is
    // game time, and frames many times faster than a player's let a slow server trip it.
    Battle* room = screen<Battle>();
    ASSERT_TRUE(stepUntil([&] { return !room->getSeats()[1].player.id.empty(); }, kHungTest, kRealTime))
        << "computer opponents sit down";
    // The room announces its start; seat 1 starts it early.
    auto* start = driver_->find<engine::Widget>("root/layerNode/startButton");
    ASSERT_TRUE(start && start->isVisible());
    ASSERT_TRUE(stepUntil([&] { return start->isEnabled(); }, std::chrono::seconds(5), kStill));
    driver_->tap(centreOf(*start));
    ASSERT_TRUE(stepUntil([&] { return screen<BattleGame>() != nullptr; }, kHungTest, kRealTime));

    // A finger plays for a while, then stops and the next tile falls.
    BattleGame* game = screen<BattleGame>();
    ASSERT_NE(game, nullptr);
    engine::RefPtr<NoteTile> held;
    engine::Vec2 at;
    int frames = 0;
    while (!game->getIsGameOver() && frames < 60 * 60) {
        ++frames;
        if (held && !(held->getType() == NoteTile::LONG && held->getIsHolding())) {
            driver_->release(at);
            held.reset();
        } else if (!held && frames < 60 * 8 && game->getIsTouchEnabled() && !game->getNoteTiles().empty()) {
            engine::RefPtr<NoteTile> tile = game->getNoteTiles().front();
            const engine::Vec2 world = tile->getParent()->convertToWorldSpace(tile->getPosition());
            if (world.y < 260.0f) {
                at = world + engine::Vec2(90.0f, 60.0f);
                driver_->press(at);
                held = tile;
            }
        }
        driver_->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(game->getIsGameOver());

    ASSERT_TRUE(stepUntil([&] { return screen<BattleEnd>() != nullptr; }, std::chrono::seconds(20)));
    BattleEnd* result = screen<BattleEnd>();
    ASSERT_TRUE(stepUntil([&] { return result->isFinalShown(); }, std::chrono::seconds(30)))
        << "the bots finish and the server ends the battle";
    int own = 0;
    for (const BattleRank& rank : result->getRanks()) {
        if (rank.player.id == me_) {
            own = rank.coins;
        }
    }
    EXPECT_GE(result->getRanks().size(), 2u);
    EXPECT_EQ(Manager::getCoinNumber(), 100 + own);
    engine::Node* exit = driver_->find("root/exitButton");
    ASSERT_NE(exit, nullptr);
    driver_->tap(centreOf(*exit));
    ASSERT_TRUE(stepUntil([&] { return screen<MainScene>() != nullptr; }, std::chrono::seconds(6)));
    EXPECT_EQ(Manager::getCoinNumber(), 100 + own) << "leaving a settled battle is free";
}

} // namespace
} // namespace integration
