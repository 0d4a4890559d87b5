// Battles through the fault proxy: the game's connection runs through it,
// the opponent's goes straight to the server. A delayed or slow link still
// plays a battle to its end; a cut or silent link ends every pending request
// with a failure, tells the listener, and the reconnect gets the room back.
#include "integration/battle/BattleFixture.h"
#include "integration/faults/FaultProxy.h"

#include "network/Network.h"
#include "state/Manager.h"
#include "state/ServerSettings.h"

#include <optional>

namespace integration {
namespace {

class BattleFaultTest : public BattleTest {
protected:
    BattleFaultTest() { battleOptions_.heartbeatSeconds = 1; } // a silent link shows within 2 s

    void TearDown() override
    {
        BattleTest::TearDown();
        proxy_.reset();
    }

    // The score server's logins name the proxy in front of the battle server.
    void battleThrough(const std::vector<std::string>& fault)
    {
        proxy_ = std::make_unique<FaultProxy>();
        ASSERT_TRUE(proxy_->start(battle_->port(), fault));
        stopServer();
        startServer({"--battle", "127.0.0.1:" + std::to_string(proxy_->port())});
        ServerSettings::setScoreServerUrl("http://127.0.0.1:" + std::to_string(server_.port()) + "/");
    }

    // Logs in, connects through the proxy and sits in a room with one opponent.
    GameRoom seatedWithAnOpponent()
    {
        me_ = loginAndConnect();
        EXPECT_EQ(PomeloOnline::getInstance()->getPort(), proxy_->port());
        std::optional<GameRoom> room;
        Network::getInstance()->enterGameRoom(
            [&](bool ok, GameRoom got) {
                EXPECT_TRUE(ok);
                room = got;
            },
            2);
        EXPECT_TRUE(stepUntil([&] { return room.has_value(); }, std::chrono::seconds(10)));
        opponent_ = &addOpponent("opponent");
        EXPECT_EQ(dispatchRoom(*opponent_).roomId, room.value_or(GameRoom()).roomId);
        return room.value_or(GameRoom());
    }

    void playToTheEnd(const std::string& fault)
    {
        Network* network = Network::getInstance();
        const GameRoom room = seatedWithAnOpponent();
        ASSERT_FALSE(room.players.empty());
        std::vector<std::vector<BattlePoint>> ends;
        network->addGameEndListener([&](std::vector<BattlePoint> list) { ends.push_back(list); });
        int starts = 0;
        network->addGameStartListener([&] { ++starts; });
        std::optional<bool> started;
        network->startGame([&](bool ok) { started = ok; }, 2);
        ASSERT_TRUE(stepUntil([&] { return started.has_value() && starts == 1; }, std::chrono::seconds(10)))
            << "started " << started.has_value() << ", starts " << starts << "; proxy log:\n"
            << proxy_->log();
        EXPECT_TRUE(*started);
        std::optional<bool> uploaded;
        network->uploadScore(
            40, true, [&](bool ok) { uploaded = ok; }, 2);
        as(*opponent_, [&] { opponent_->online->uploadScore(25, true, nullptr); });
        ASSERT_TRUE(
            stepUntil([&] { return uploaded.has_value() && !ends.empty(); }, std::chrono::seconds(10)));
        EXPECT_TRUE(*uploaded);
        ASSERT_EQ(ends.size(), 1u);
        ASSERT_EQ(ends[0].size(), 2u);
        EXPECT_EQ(ends[0][0].playerId, me_);
        EXPECT_EQ(ends[0][0].point, 40);
        EXPECT_EQ(ends[0][1].point, 25);
        EXPECT_EQ(proxy_->connections(), 1) << "no reconnect was needed:\n" << proxy_->log();
        EXPECT_NE(proxy_->log().find("connection 1: " + fault), std::string::npos) << proxy_->log();
    }

    // Sends a start the server never answers, breaks the link, and expects its failure, the
    // listener's call, and the room back once the link is healed.
    void breakDuringARequest(const std::string& fault)
    {
        Network* network = Network::getInstance();
        const GameRoom room = seatedWithAnOpponent();
        ASSERT_FALSE(room.players.empty());
        std::vector<QzInternetState> losses;
        network->addNetworkDisconnectionListener([&](QzInternetState state) { losses.push_back(state); });

        // The start reaches the server, which never answers it; only then
        // does the link break, so the request is surely in flight.
        battle_->control("POST", "/silence", R"({"route":"piano.pianoHandler.startGame"})");
        std::optional<bool> started;
        network->startGame([&](bool ok) { started = ok; }, 2);
        ASSERT_TRUE(
            stepUntil([&] { return battle_->control("GET", "/rules") == "{}"; }, std::chrono::seconds(10)))
            << "the start never reached the server";
        EXPECT_FALSE(started.has_value());
        proxy_->breakAll(); // returns once the proxy has taken it in
        ASSERT_TRUE(stepUntil([&] { return started.has_value(); }, std::chrono::seconds(10)))
            << "the request never ended; proxy log:\n"
            << proxy_->log();
        EXPECT_FALSE(*started);
        EXPECT_NE(proxy_->log().find("connection 1: " + fault + " from now on"), std::string::npos)
            << proxy_->log();
        ASSERT_TRUE(stepUntil([&] { return !losses.empty(); }, std::chrono::seconds(10)));
        EXPECT_FALSE(network->isLogin());

        proxy_->heal();
        std::optional<std::pair<bool, GameRoom>> back;
        network->reconnect([&](bool ok, GameRoom got) { back.emplace(ok, got); }, 2);
        ASSERT_TRUE(stepUntil([&] { return back.has_value(); }, std::chrono::seconds(20)));
        EXPECT_TRUE(back->first);
        EXPECT_EQ(back->second.roomId, room.roomId);
        EXPECT_EQ(back->second.players.size(), 2u);
        EXPECT_TRUE(network->isLogin());
    }

    std::unique_ptr<FaultProxy> proxy_;
    std::string me_;
    Opponent* opponent_ = nullptr;
};

TEST_F(BattleFaultTest, ADelayedLinkPlaysABattleToItsEnd)
{
    battleThrough({"--delay", "150"});
    playToTheEnd("delay");
}

TEST_F(BattleFaultTest, ASlowLinkPlaysABattleToItsEnd)
{
    battleThrough({"--slow", "3000"});
    playToTheEnd("slow");
}

TEST_F(BattleFaultTest, ACutLinkFailsThePendingRequestAndTheReconnectGetsTheRoomBack)
{
    battleThrough({"--cut-after", "0", "--faulty", "0"});
    breakDuringARequest("cut");
}

TEST_F(BattleFaultTest, ASilentLinkFailsThePendingRequestAndTheReconnectGetsTheRoomBack)
{
    battleThrough({"--drop", "--faulty", "0"});
    breakDuringARequest("drop");
}

// The client library reconnects on its own without limit (2 s, doubling);
// the connect waits for that and answers once. An unreachable server is
// the calling screen's 30 s guard.
TEST_F(BattleFaultTest, AConnectionResetOnConnectEndsInOneAnswerOnceTheLinkPasses)
{
    battleThrough({"--cut-after", "0", "--faulty", "2"});
    signInAsGuest();
    std::vector<bool> answers;
    Network::getInstance()->connectGameServer([&](bool ok) { answers.push_back(ok); }, 2);
    ASSERT_TRUE(stepUntil([&] { return !answers.empty(); }, std::chrono::seconds(20))) << proxy_->log();
    stepFor(std::chrono::milliseconds(200));
    EXPECT_EQ(answers, std::vector<bool>{true}) << proxy_->log();
    EXPECT_TRUE(Network::getInstance()->isLogin());
    EXPECT_EQ(proxy_->connections(), 3) << proxy_->log();
}

} // namespace
} // namespace integration
