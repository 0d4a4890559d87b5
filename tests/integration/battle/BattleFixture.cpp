/*
 * Runs a real battle server and a score server for each test and connects extra players to them.
 * The battle server has to start first, because its port is passed to the score server, which
 * hands it out at login. Requests are asynchronous: each helper stores the answer in an optional
 * and steps the engine until it is filled. The current player's identity is global state in
 * Manager, so acting as somebody else means swapping that record for a moment.
 */
#include "integration/battle/BattleFixture.h"

#include "network/HttpOnline.h"
#include "network/Network.h"
#include "state/Manager.h"
#include "state/ServerSettings.h"

#include <optional>

namespace integration {

void BattleTest::SetUp()
{
    // Skipping returns before the base SetUp has run, which is why TearDown tests driver_ before
    // calling the base TearDown.
    if (!pomelo::testing::BattleServer::nodeAvailable()) {
        GTEST_SKIP()
            << "node is not installed: the real battle server cannot run (scripts/test.sh installs it)";
    }
    OnlineTest::SetUp();
    PomeloOnline::destroyInstance(); // made afresh on this test's engine
    battle_ = std::make_unique<pomelo::testing::BattleServer>(battleOptions_);
    ASSERT_TRUE(battle_->ready()) << battle_->startOutput();
    // The score server names this battle server in its login replies.
    stopServer();
    startServer({"--battle", "127.0.0.1:" + std::to_string(battle_->port())});
    // Set again because the score server was restarted and may now listen on another port.
    ServerSettings::setScoreServerUrl("http://127.0.0.1:" + std::to_string(server_.port()) + "/");
}

void BattleTest::TearDown()
{
    // Opponents go first, while the engine and the battle server they are connected to still
    // exist.
    opponents_.clear();
    if (driver_) {
        OnlineTest::TearDown();
    }
    battle_.reset();
}

BattleTest::Opponent& BattleTest::addOpponent(const std::string& id)
{
    pomelo::ClientConfig config;
    config.reconnectDelay = std::chrono::milliseconds(50);
    // Held by pointer so that the returned reference stays valid when the vector grows.
    opponents_.push_back(std::make_unique<Opponent>());
    Opponent& opponent = *opponents_.back();
    opponent.id = id;
    opponent.online = engine::createRef<PomeloOnline>(config);
    opponent.online->setHostPort("127.0.0.1", battle_->port());
    std::optional<PomeloOnline::InternetState> connected;
    opponent.online->connectGame([&](PomeloOnline::InternetState state) { connected = state; }, false);
    EXPECT_TRUE(stepUntil([&] { return connected.has_value(); }));
    EXPECT_EQ(connected, PomeloOnline::InternetState::SUCCESS);
    std::optional<PomeloOnline::InternetState> entered;
    as(opponent, [&] {
        opponent.online->enterGameServer([&](PomeloOnline::InternetState state) { entered = state; }, false);
    });
    EXPECT_TRUE(stepUntil([&] { return entered.has_value(); }));
    EXPECT_EQ(entered, PomeloOnline::InternetState::SUCCESS);
    return opponent;
}

// The action must send its request before it returns, since the own record is put back right
// after; answers arrive later, under the own player again.
void BattleTest::as(const Opponent& opponent, const std::function<void()>& action)
{
    const PlayerInfo own = Manager::getMyPlayerInfo();
    PlayerInfo other;
    other.id = opponent.id;
    Manager::setMyPlayerInfo(other);
    action();
    Manager::setMyPlayerInfo(own);
}

GameRoom BattleTest::dispatchRoom(Opponent& opponent)
{
    std::optional<GameRoom> room;
    opponent.online->enterGameRoom([&](PomeloOnline::InternetState state, GameRoom got) {
        EXPECT_EQ(state, PomeloOnline::InternetState::SUCCESS);
        room = std::move(got);
    });
    EXPECT_TRUE(stepUntil([&] { return room.has_value(); }));
    // After a time-out this yields an empty room, so the caller's checks fail instead of reading
    // an empty optional.
    return room.value_or(GameRoom());
}

std::string BattleTest::loginAndConnect()
{
    const std::string id = signInAsGuest();
    std::optional<bool> connected;
    Network::getInstance()->connectGameServer([&](bool ok) { connected = ok; }, 2);
    EXPECT_TRUE(stepUntil([&] { return connected.has_value(); }));
    EXPECT_EQ(connected, true);
    EXPECT_TRUE(Network::getInstance()->isLogin());
    return id;
}

} // namespace integration
