/*
 * Plays the battle server for the Network facade and checks what it sends, when it sends again and
 * what its callers hear. A test starts an operation, reads the request at the fake server, answers
 * it by its id and steps frames until the callback runs. A refusal makes the facade repeat the
 * request until its retries are used up. The facade and the connection under it are singletons, so
 * both are renewed around each test, and login brings them to the connected and entered state that
 * the other operations start from.
 */
#include "Classes/network/BattleFakeFixture.h"

#include "network/Network.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace battletest {
namespace {

// The facade over the game's own battle connection, against the fake server.
class NetworkBattleTest : public BattleFakeTest {
protected:
    void SetUp() override
    {
        BattleFakeTest::SetUp();
        PomeloOnline::destroyInstance(); // made afresh on this test's engine
        // Replaces the client made by the base fixture with the shared one the facade uses, so
        // online_ and connectUp act on the facade's connection. The server's address has to be set
        // again for it.
        online_ = PomeloOnline::getInstance();
        online_->setHostPort("127.0.0.1", server_.port());
    }
    void TearDown() override
    {
        // The facade goes before the connection it works over.
        Network::destroyInstance();
        online_.reset();
        PomeloOnline::destroyInstance();
        BattleFakeTest::TearDown();
    }

    Network& network() { return *Network::getInstance(); }

    // Nothing more arrives at the server for a moment.
    bool serverHearsNothing()
    {
        // No frame is stepped during the 150 ms, so this only covers what has been sent already or
        // goes out without a frame. A package that does arrive is used up.
        auto package = server_.readType(PackageType::Data, 150ms);
        return !package.has_value();
    }

    // Brings the facade to connected and entered.
    void login()
    {
        std::optional<bool> result;
        network().connectGameServer([&](bool ok) { result = ok; }, 2);
        ASSERT_TRUE(server_.accept());
        ASSERT_TRUE(server_.handshake());
        pomelo::Message enter;
        // The enter request follows only after the connect result has been handled in a frame, so
        // a long blocking read would wait in vain. Short reads of 5 ms alternate with frames
        // instead.
        ASSERT_TRUE(stepUntil([&] {
            if (enter.id == 0) {
                enter = readRequest(5ms);
            }
            return enter.id != 0;
        }));
        answer(enter.id, kSuccess);
        ASSERT_TRUE(stepUntil([&] { return result.has_value(); }));
        ASSERT_TRUE(*result);
        ASSERT_TRUE(network().isLogin());
    }

    // Reads the next request while frames go on.
    pomelo::Message nextRequest()
    {
        pomelo::Message request;
        // When the time runs out the message still has id 0 and an empty route, so the caller's
        // checks fail on it.
        stepUntil([&] {
            request = readRequest(5ms);
            return request.id != 0;
        });
        return request;
    }
};

TEST_F(NetworkBattleTest, ConnectThenEnterWithTheEnterStepsOwnBudget)
{
    std::vector<bool> results;
    // The caller allows no retry at all, yet the two refusals below are survived, which makes
    // three enter requests in total.
    network().connectGameServer([&](bool ok) { results.push_back(ok); }, 0);
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    // Refused twice: the enter step still has two retries, whatever the caller passed.
    for (int i = 0; i < 2; ++i) {
        const pomelo::Message enter = nextRequest();
        EXPECT_EQ(enter.route, "connector.entryHandler.enter");
        answer(enter.id, kRefusal);
    }
    answer(nextRequest().id, kSuccess);
    ASSERT_TRUE(stepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(driver.logs().contains("connectGameCallfunc"));
    EXPECT_TRUE(driver.logs().contains("enterGameServerCallfunc"));

    // Connected and entered: true at once, nothing sent.
    network().connectGameServer([&](bool ok) { results.push_back(ok); }, 2);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_TRUE(serverHearsNothing());
}

TEST_F(NetworkBattleTest, ConnectedButNotEnteredSendsOnlyTheEnterAndGivesUpAfterTheBudget)
{
    // Connecting past the facade leaves it connected but not entered, so no second connection has
    // to be accepted.
    connectUp();
    std::vector<bool> results;
    network().connectGameServer([&](bool ok) { results.push_back(ok); }, 2);
    // A budget of 2 means two repeats after the first attempt, so the third refusal is the last.
    for (int i = 0; i < 3; ++i) {
        const pomelo::Message enter = nextRequest();
        ASSERT_EQ(enter.route, "connector.entryHandler.enter");
        answer(enter.id, kRefusal);
    }
    ASSERT_TRUE(stepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(serverHearsNothing());
    EXPECT_FALSE(network().isLogin());
}

// Each answer counts for the upload it answers: an older score's success
// cannot stand for a newer one, and a refused final upload is sent again.
TEST_F(NetworkBattleTest, OnlyTheNewestScoresAnswerCounts)
{
    login();
    std::vector<bool> results;
    network().uploadScore(
        10, false, [&](bool ok) { results.push_back(ok); }, 2);
    network().uploadScore(
        20, true, [&](bool ok) { results.push_back(ok); }, 2);
    // Same score and same final flag as the upload still under way, so nothing new is sent; this
    // callback only takes over its result.
    network().uploadScore(
        20, true, [&](bool ok) { results.push_back(ok); }, 2); // the pending one answers
    const pomelo::Message ten = nextRequest();
    const pomelo::Message twenty = nextRequest();
    EXPECT_EQ(ten.body, R"({"is_over":0,"point":10})");
    EXPECT_EQ(twenty.body, R"({"is_over":1,"point":20})");
    EXPECT_TRUE(serverHearsNothing());

    // The success for 10 arrives while 20 is still open. Taken for the newer score it would end
    // the upload too early, and the refusal that follows would go unnoticed.
    answer(ten.id, kSuccess);
    answer(twenty.id, kRefusal);
    const pomelo::Message again = nextRequest();
    EXPECT_EQ(again.body, R"({"is_over":1,"point":20})");
    EXPECT_TRUE(results.empty()) << "the older score's success is stale";
    answer(again.id, kSuccess);
    ASSERT_TRUE(stepUntil([&] { return !results.empty(); }));
    // Extra frames give a second callback the chance to show up. Three calls were made, but only
    // the last one's callback hears a result.
    driver.step(3);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(NetworkBattleTest, ChatWhileBusyIsDroppedAndALostAnswerEndsTheMessage)
{
    login();
    std::vector<std::string> results;
    network().sendMessage(
        "one", [&](bool ok) { results.push_back(ok ? "one ok" : "one failed"); }, 2);
    network().sendMessage(
        "two", [&](bool ok) { results.push_back(ok ? "two ok" : "two failed"); }, 2);
    // Only this message has reached the server; the callback of the dropped one is never called,
    // as the results below show.
    const pomelo::Message one = nextRequest();
    EXPECT_EQ(one.body, R"({"content":"one"})");
    EXPECT_TRUE(serverHearsNothing()) << "the second message is not sent";

    // The connection ends under the pending message: it fails, and chat goes on.
    server_.closeClient();
    ASSERT_TRUE(stepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<std::string>{"one failed"});
    // Asked while the client reconnects on its own: answered by that attempt.
    std::optional<bool> connected;
    network().connectGameServer([&](bool ok) { connected = ok; }, 2);
    // This is the client's own reconnect. The connect request above opens no second connection but
    // waits for this one.
    ASSERT_TRUE(server_.accept(5s));
    ASSERT_TRUE(server_.handshake());
    // Having entered does not outlast the connection, so the enter request is sent again on the
    // new one.
    const pomelo::Message enter = nextRequest();
    EXPECT_EQ(enter.route, "connector.entryHandler.enter");
    answer(enter.id, kSuccess);
    ASSERT_TRUE(stepUntil([&] { return connected.has_value(); }));
    EXPECT_TRUE(*connected);
    network().sendMessage(
        "three", [&](bool ok) { results.push_back(ok ? "three ok" : "three failed"); }, 2);
    answer(nextRequest().id, kSuccess);
    ASSERT_TRUE(stepUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results.back(), "three ok");
}

TEST_F(NetworkBattleTest, LostConnectionListenerSaysWhetherTheDeviceIsOnline)
{
    login();
    // Only the addresses of these two matter: they are the keys under which a listener is
    // registered and removed.
    const int screen = 0;
    const int other = 0;
    std::vector<QzInternetState> reports;
    network().addNetworkDisconnectionListener([&](QzInternetState state) { reports.push_back(state); },
                                              &screen);
    network().removeNetworkDisconnectionListener(&other); // not its registration: kept

    server_.closeClient();
    ASSERT_TRUE(stepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports.back(), QzInternetState::SERVER_FAILURE);

    ASSERT_TRUE(server_.accept(5s));
    ASSERT_TRUE(server_.handshake());
    // The client must be fully connected again first, otherwise the next close would not be a new
    // loss to report.
    ASSERT_TRUE(stepUntil([&] { return online_->getIsConnectPomelo(); }, 5s));
    // Set before the close, because the report depends on what the device answers once the loss is
    // noticed. The server behaves the same both times; only this answer changes the reported
    // state.
    setOnline(false);
    server_.closeClient();
    ASSERT_TRUE(stepUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports.back(), QzInternetState::NO_NETWORK);

    network().removeNetworkDisconnectionListener(&screen);
    setOnline(true);
    ASSERT_TRUE(server_.accept(5s));
    ASSERT_TRUE(server_.handshake());
    ASSERT_TRUE(stepUntil([&] { return online_->getIsConnectPomelo(); }, 5s));
    server_.closeClient();
    // Waits until the loss has been noticed, then runs a few more frames, so that a missing report
    // means the listener is gone and not that it is late.
    ASSERT_TRUE(stepUntil([&] { return !online_->getIsConnectPomelo(); }));
    driver.step(3);
    EXPECT_EQ(reports.size(), 2u) << "removed: the adapter stays but calls nobody";
}

TEST_F(NetworkBattleTest, PushListenersCanBeSilencedAndAddedAgain)
{
    login();
    std::vector<int> seen;
    network().addScoreChangeListener(
        [&](std::vector<BattlePoint> points) { seen.push_back(points.at(0).point); });
    push("onPoint", R"({"data":{"points":[{"player_id":"a","point":1}]}})");
    ASSERT_TRUE(stepUntil([&] { return seen.size() == 1; }));
    network().removeScoreChangeListener();
    push("onPoint", R"({"data":{"points":[{"player_id":"a","point":2}]}})");
    // Makes sure the push has reached the client before frames run. Without this the count could
    // stay at 1 merely because the push was still on its way.
    ASSERT_TRUE(waitQueued(1));
    driver.step(2);
    EXPECT_EQ(seen.size(), 1u);
    // The factor of ten tells the new listener from the removed one: the point 3 arrives as 30,
    // where the old one would have stored 3.
    network().addScoreChangeListener(
        [&](std::vector<BattlePoint> points) { seen.push_back(points.at(0).point * 10); });
    push("onPoint", R"({"data":{"points":[{"player_id":"a","point":3}]}})");
    ASSERT_TRUE(stepUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back(), 30);
}

TEST_F(NetworkBattleTest, AReconnectWhoseConnectFailsEndsAndALaterOneStartsAfresh)
{
    // With the device offline the connect step fails within the call, so the result is checked
    // without stepping a frame.
    setOnline(false);
    std::vector<bool> results;
    GameRoom room;
    // A marker value: after the failure the id is 0, which shows that the callback was handed an
    // empty room.
    room.roomId = 99;
    network().reconnect(
        [&](bool ok, GameRoom got) {
            results.push_back(ok);
            room = std::move(got);
        },
        2);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(room.roomId, 0);
    EXPECT_TRUE(room.players.empty());

    setOnline(true);
    network().reconnect(
        [&](bool ok, GameRoom got) {
            results.push_back(ok);
            room = std::move(got);
        },
        2);
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    // After the handshake the facade asks to reconnect instead of sending the usual enter request.
    const pomelo::Message request = nextRequest();
    EXPECT_EQ(request.route, "connector.entryHandler.reconnect");
    answer(request.id,
           R"({"head":{"code":200},"data":{"room":{"id":5,"song":2,"players":[{"player_id":"me-1"}]}}})");
    ASSERT_TRUE(stepUntil([&] { return results.size() == 2; }));
    EXPECT_TRUE(results.back());
    EXPECT_EQ(room.roomId, 5);
    // A successful reconnect counts as having entered.
    EXPECT_TRUE(network().isLogin()) << "so that leaving asks the server";
}

TEST_F(NetworkBattleTest, AStoppedOperationsLateAnswerReachesNobody)
{
    login();
    std::vector<bool> results;
    network().startGame([&](bool ok) { results.push_back(ok); }, 2);
    const pomelo::Message first = nextRequest();
    network().stopStartGame();
    // This callback stores the negated result, so its success appears as false and the first
    // call's late success would appear as true.
    network().startGame([&](bool ok) { results.push_back(!ok); }, 2);
    const pomelo::Message second = nextRequest();
    answer(first.id, kSuccess);
    // The refusal must lead to a repeat. Had the stale success been taken for this call, the
    // operation would be over and no third request would come.
    answer(second.id, kRefusal);
    const pomelo::Message retry = nextRequest();
    EXPECT_EQ(retry.route, "piano.pianoHandler.startGame");
    EXPECT_TRUE(results.empty());
    answer(retry.id, kSuccess);
    ASSERT_TRUE(stepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{false}) << "the second call's success, negated by its callback";
}

} // namespace
} // namespace battletest
