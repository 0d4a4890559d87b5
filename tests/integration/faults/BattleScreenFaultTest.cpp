// The player's battle screens (room, game, result) with the game's link to
// the battle server through the fault proxy; the computer opponents play
// inside the server. Whatever the fault, the player ends on the final
// result or on the lost-connection alert and back home, within bounded
// time, and the stored coins move by the payout shown, by the leave penalty
// when the result was still waiting, or not at all.
#include "integration/battle/BattleFixture.h"
#include "integration/battle/ShippedScreens.h"
#include "integration/faults/FaultProxy.h"

#include "dialogs/AlertDialogLayer.h"
#include "gameplay/BattleGame.h"
#include "gameplay/NoteTile.h"
#include "network/Network.h"
#include "scenes/Battle.h"
#include "scenes/BattleEnd.h"
#include "state/ServerSettings.h"
#include "ui/Base.h"

#include "engine/core/Scene.h"
#include "engine/ui/Text.h"

#include <chrono>
#include <ostream>
#include <thread>

namespace integration {
namespace {

enum class Ending { RESULT, ALERT };

struct FaultCase {
    const char* name;
    std::vector<std::string> fault; // the proxy's flags
    bool breakMidGame;              // the fault hits open links only once the game runs
    Ending ending;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c)
{
    return out << c.name;
}

const FaultCase kCases[] = {
    {"DelayedLink", {"--delay", "150"}, false, Ending::RESULT},
    {"SlowLink", {"--slow", "3000"}, false, Ending::RESULT},
    {"CutMidGame", {"--cut-after", "0", "--faulty", "0"}, true, Ending::ALERT},
    {"SilentMidGame", {"--drop", "--faulty", "0"}, true, Ending::ALERT},
};

class BattleScreenFaultTest : public BattleTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    static constexpr int kStartCoins = 100;

    void SetUp() override
    {
        battleOptions_.botWaitMs = 300;
        battleOptions_.countdownMs = 500;
        battleOptions_.autoStartMs = 60000;   // announced, but only the start button starts it
        battleOptions_.pointIntervalMs = 150; // the bots finish within 7 s
        battleOptions_.heartbeatSeconds = 1;  // a silent link shows within 2 s
        BattleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The score server's logins name the proxy in front of the battle server.
        proxy_ = std::make_unique<FaultProxy>();
        ASSERT_TRUE(proxy_->start(battle_->port(), GetParam().fault));
        stopServer();
        startServer({"--battle", "127.0.0.1:" + std::to_string(proxy_->port())});
        ServerSettings::setScoreServerUrl("http://127.0.0.1:" + std::to_string(server_.port()) + "/");
        screens_.setUp({QzSceneManage::MAIN_SCENE});
        screensUp_ = true;
        driver_->runScene(engine::Scene::create());
        me_ = signInAsGuest();
        Manager::setCoinNumber(kStartCoins);
    }
    void TearDown() override
    {
        if (screensUp_) {
            screens_.tearDown();
        }
        BattleTest::TearDown();
        proxy_.reset();
    }

    template <typename T> T* screen() const { return dynamic_cast<T*>(driver_->screenLayer()); }
    AlertDialogLayer* alert() const
    {
        auto* base = dynamic_cast<Base*>(driver_->screenLayer());
        return base && !base->getDialogStack().empty()
                   ? dynamic_cast<AlertDialogLayer*>(base->getDialogStack().back().get())
                   : nullptr;
    }
    bool home() { return screens_.opened[QzSceneManage::MAIN_SCENE] > 0; }
    // The player's payout, as its frame on the result shows it.
    int shownPayout(const BattleEnd& result) const
    {
        const std::vector<BattleRank>& ranks = result.getRanks();
        for (size_t i = 0; i < ranks.size(); ++i) {
            if (ranks[i].player.id == me_) {
                auto* text = driver_->find<engine::Text>("root/playerNode/frame" + std::to_string(i + 1) +
                                                         "/coinNumText");
                EXPECT_TRUE(text && text->isVisible());
                EXPECT_EQ(text ? text->getString() : "",
                          (ranks[i].coins >= 0 ? "+" : "") + std::to_string(ranks[i].coins));
                return ranks[i].coins;
            }
        }
        ADD_FAILURE() << "the result does not rank the player";
        return 0;
    }

    // A finger plays the falling tiles for `seconds` of game time, then lets
    // the next one fall; `midway` runs once halfway.
    void play(BattleGame& game, float seconds, const std::function<void()>& midway)
    {
        engine::RefPtr<NoteTile> held;
        engine::Vec2 at;
        bool brokeYet = false;
        const int frames = static_cast<int>(seconds / kFrame);
        for (int frame = 0;
             frame < frames && screen<BattleGame>() == &game && !game.getIsGameOver() && !alert(); ++frame) {
            if (!brokeYet && frame >= frames / 2) {
                brokeYet = true;
                midway();
            }
            if (held && !(held->getType() == NoteTile::LONG && held->getIsHolding())) {
                driver_->release(at);
                held.reset();
            } else if (!held && game.getIsTouchEnabled() && !game.getNoteTiles().empty()) {
                engine::RefPtr<NoteTile> tile = game.getNoteTiles().front();
                const engine::Vec2 world = tile->getParent()->convertToWorldSpace(tile->getPosition());
                if (world.y < 260.0f) {
                    at = world + engine::Vec2(90.0f, 60.0f);
                    driver_->press(at);
                    held = tile;
                }
            }
            driver_->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (held) {
            driver_->release(at);
        }
    }

    ShippedScreens screens_;
    bool screensUp_ = false;
    std::unique_ptr<FaultProxy> proxy_;
    std::string me_;
};

TEST_P(BattleScreenFaultTest, TheBattleEndsOnTheResultOrTheAlertAndPaysAtMostOnce)
{
    const FaultCase& c = GetParam();
    Manager::goScene(QzSceneManage::BATTLE);
    driver_->step();
    Battle* room = screen<Battle>();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(stepUntil([&] { return !room->getSeats()[1].player.id.empty(); }, kHungTest, kRealTime))
        << "computer opponents sit down; proxy log:\n"
        << proxy_->log();
    auto* start = driver_->find<engine::Widget>("root/layerNode/startButton");
    ASSERT_TRUE(start && start->isVisible());
    ASSERT_TRUE(stepUntil([&] { return start->isEnabled(); }, std::chrono::seconds(5), kStill));
    room->buttonTouch(start, engine::Widget::TouchEventType::ENDED);
    ASSERT_TRUE(stepUntil([&] { return screen<BattleGame>() != nullptr; }, kHungTest, kRealTime))
        << proxy_->log();
    BattleGame* game = screen<BattleGame>();

    play(*game, 3.0f, [&] {
        if (c.breakMidGame) {
            proxy_->breakAll();
        }
    });

    // Never stuck: one of the two endings within bounded game and wall time.
    const auto ended = [&] {
        BattleEnd* result = screen<BattleEnd>();
        return (result && result->isFinalShown()) || alert() != nullptr || home();
    };
    int frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + kHungTest;
    while (!ended() && frames < 60 * 120 && std::chrono::steady_clock::now() < deadline) {
        driver_->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++frames;
    }
    ASSERT_TRUE(ended()) << "stuck on " << (screen<BattleEnd>() ? "a result that never ends" : "the game")
                         << " after " << frames << " frames; proxy log:\n"
                         << proxy_->log();

    if (c.ending == Ending::RESULT) {
        BattleEnd* result = screen<BattleEnd>();
        ASSERT_NE(result, nullptr) << (alert() ? "the lost-connection alert" : "home") << "; proxy log:\n"
                                   << proxy_->log();
        EXPECT_GE(result->getRanks().size(), 2u);
        const int payout = shownPayout(*result);
        EXPECT_EQ(Manager::getCoinNumber(), kStartCoins + payout);
        result->backClick();
        ASSERT_TRUE(stepUntil([&] { return home(); }, std::chrono::seconds(6)));
        EXPECT_EQ(Manager::getCoinNumber(), kStartCoins + payout) << "leaving a settled battle is free";
        EXPECT_EQ(proxy_->connections(), 1) << "no reconnect was needed:\n" << proxy_->log();
        return;
    }

    ASSERT_NE(alert(), nullptr) << (screen<BattleEnd>() ? "a final result" : "home") << "; proxy log:\n"
                                << proxy_->log();
    EXPECT_EQ(Manager::getCoinNumber(), kStartCoins) << "nothing is paid before leaving";
    // The game's alert ends a battle without a result; the result's alert
    // leaves a battle still waiting for its final result, which costs the
    // leave penalty as the exit would.
    const int leaveCost = screen<BattleEnd>() ? 20 : 0;
    driver_->backKey();
    ASSERT_TRUE(stepUntil([&] { return home(); }, std::chrono::seconds(6)));
    EXPECT_EQ(screens_.opened[QzSceneManage::MAIN_SCENE], 1);
    EXPECT_EQ(Manager::getCoinNumber(), kStartCoins - leaveCost);
    // A final result the server pushes later reaches nobody and pays nothing.
    stepFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Manager::getCoinNumber(), kStartCoins - leaveCost);
}

INSTANTIATE_TEST_SUITE_P(BattleScreenFault, BattleScreenFaultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

} // namespace
} // namespace integration
