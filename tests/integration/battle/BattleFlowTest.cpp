// A whole battle through the facade against the real battle server: connect
// and enter, a room of three, chat, start, points, end, leave; reconnects
// after the server drops or kicks the connection; refusals and lost answers.
#include "integration/battle/BattleFixture.h"

#include "network/Network.h"
#include "state/Manager.h"

#include <optional>

namespace integration {
namespace {

using State = PomeloOnline::InternetState;

// False for an empty list. Callers spell out T, because it cannot be deduced from a lambda passed
// as a std::function.
template <typename T> bool has(const std::vector<T>& list, const std::function<bool(const T&)>& test)
{
    for (const T& item : list) {
        if (test(item)) {
            return true;
        }
    }
    return false;
}

// One continuous story: each stage relies on the room, seats and scores left by the stage before,
// so the order of the blocks matters.
TEST_F(BattleTest, ARoomOfThreePlaysAWholeBattle)
{
    Network* network = Network::getInstance();
    const std::string me = loginAndConnect();
    EXPECT_EQ(PomeloOnline::getInstance()->getPort(), battle_->port()) << "the login named the battle server";

    std::vector<PlayerInfo> sat;
    std::vector<PlayerInfo> left;
    std::vector<std::pair<int, std::string>> chat;
    std::vector<float> countdowns;
    int starts = 0;
    std::vector<std::vector<BattlePoint>> points;
    std::vector<std::vector<BattlePoint>> ends;
    // The listeners are in place before the room is requested, so pushes that follow the entry are
    // not missed.
    network->addPlayerEnterGameRoomListener([&](PlayerInfo player) { sat.push_back(player); });
    network->addPlayerLeaveGameRoomListener([&](PlayerInfo player) { left.push_back(player); });
    network->addReceiveMessageListener([&](int seat, std::string text) { chat.emplace_back(seat, text); });
    network->addGameReadyStartListener([&](float seconds) { countdowns.push_back(seconds); });
    network->addGameStartListener([&] { ++starts; });
    network->addScoreChangeListener([&](std::vector<BattlePoint> list) { points.push_back(list); });
    network->addGameEndListener([&](std::vector<BattlePoint> list) { ends.push_back(list); });

    std::optional<GameRoom> room;
    network->enterGameRoom(
        [&](bool ok, GameRoom got) {
            EXPECT_TRUE(ok);
            room = got;
        },
        2);
    // Fatal, because the room is dereferenced from here on.
    ASSERT_TRUE(stepUntil([&] { return room.has_value(); }));
    EXPECT_EQ(room->song, battleOptions_.song);
    ASSERT_EQ(room->players.size(), 1u);
    EXPECT_EQ(room->players[0].id, me);
    EXPECT_EQ(room->players[0].seatNum, 1);

    Opponent& second = addOpponent("second");
    Opponent& third = addOpponent("third");
    // Landing in the same room is what makes the later pushes reach all three players.
    EXPECT_EQ(dispatchRoom(second).roomId, room->roomId);
    const GameRoom full = dispatchRoom(third);
    ASSERT_EQ(full.players.size(), 3u);
    EXPECT_EQ(full.players[2].seatNum, 3);
    // Only the two later arrivals are reported: index 0 is the second player and index 1 the
    // third, in seat 3. The own entry came as the answer to enterGameRoom instead.
    ASSERT_TRUE(stepUntil([&] { return sat.size() == 2; }));
    EXPECT_EQ(sat[0].id, "second");
    EXPECT_EQ(sat[1].seatNum, 3);

    // Chat comes back to every seat, the sender's own included.
    std::optional<bool> sent;
    network->sendMessage(
        "hello \"room\"", [&](bool ok) { sent = ok; }, 2);
    // Wrapped in as() because the player id is read when the message is sent. No callback is
    // needed, since the arriving chat line shows that it went through.
    as(third, [&] { third.online->sendMessage("[EMO12]", nullptr); });
    // The answer to the own message and the two chat pushes are separate, so the wait asks for all
    // of them.
    ASSERT_TRUE(stepUntil([&] { return sent.has_value() && chat.size() == 2; }));
    EXPECT_TRUE(*sent);
    // Searched rather than indexed, because two players sent at nearly the same time and either
    // line may come first.
    EXPECT_TRUE((has<std::pair<int, std::string>>(
        chat, [](const auto& m) { return m == std::make_pair(1, std::string("hello \"room\"")); })));
    EXPECT_TRUE((has<std::pair<int, std::string>>(
        chat, [](const auto& m) { return m == std::make_pair(3, std::string("[EMO12]")); })));

    // Seat 1 starts: the countdown in seconds, then the start.
    std::optional<bool> started;
    network->startGame([&](bool ok) { started = ok; }, 2);
    ASSERT_TRUE(stepUntil([&] { return started.has_value() && starts == 1; }));
    EXPECT_TRUE(*started);
    ASSERT_EQ(countdowns.size(), 1u);
    // The option is in milliseconds and the listener gets seconds; dividing by a float keeps
    // fractions, so 1500 would give 1.5.
    EXPECT_FLOAT_EQ(countdowns[0], battleOptions_.countdownMs / 1000.0f);

    std::optional<bool> uploaded;
    // The second argument tells whether the player has finished: false here for a running score,
    // true in the last round of uploads.
    network->uploadScore(
        12, false, [&](bool ok) { uploaded = ok; }, 2);
    as(second, [&] { second.online->uploadScore(7, false, nullptr); });
    // An early push may hold the 12 without the 7, so every list received so far is searched for
    // one that has both.
    ASSERT_TRUE(stepUntil([&] {
        return has<std::vector<BattlePoint>>(points, [](const std::vector<BattlePoint>& list) {
            return list.size() == 3 && list[0].point == 12 && list[1].point == 7;
        });
    }));
    EXPECT_EQ(uploaded, true);

    // Without the reset the next wait could be satisfied by the answer to the first upload.
    uploaded.reset();
    network->uploadScore(
        40, true, [&](bool ok) { uploaded = ok; }, 2);
    as(second, [&] { second.online->uploadScore(25, true, nullptr); });
    as(third, [&] { third.online->uploadScore(31, true, nullptr); });
    // The final push and the answer to our own upload travel separately.
    ASSERT_TRUE(stepUntil([&] { return !ends.empty() && uploaded.has_value(); }));
    EXPECT_EQ(uploaded, true);
    ASSERT_EQ(ends[0].size(), 3u);
    EXPECT_EQ(ends[0][0].playerId, me);
    EXPECT_EQ(ends[0][0].point, 40);
    EXPECT_TRUE(ends[0][0].isOver);
    // The list follows the seats and not the points: the scores are 40, 25 and 31, and the 31 of
    // seat 3 stays at index 2 although it beats the 25 before it.
    EXPECT_EQ(ends[0][2].point, 31);

    // Leaving tells the others.
    std::optional<bool> leaving;
    network->leaveGameRoom([&](bool ok) { leaving = ok; }, 2);
    std::vector<std::string> secondSaw;
    second.online->playerLeaveGameRoomListener([&](PlayerInfo player) { secondSaw.push_back(player.id); });
    ASSERT_TRUE(stepUntil([&] { return leaving.has_value() && !secondSaw.empty(); }));
    EXPECT_TRUE(*leaving);
    EXPECT_EQ(secondSaw[0], me);
    EXPECT_TRUE(left.empty()) << "the own leave is not pushed back";
}

// What the battle room does on a lost connection with the network present:
// reconnect, get the room back, and still leave properly afterwards.
TEST_F(BattleTest, AfterADropOrAKickTheReconnectGetsTheRoomBackAndLeavingAsksTheServer)
{
    Network* network = Network::getInstance();
    const std::string me = loginAndConnect();
    Opponent& other = addOpponent("other");
    std::optional<GameRoom> room;
    network->enterGameRoom([&](bool, GameRoom got) { room = got; }, 2);
    ASSERT_TRUE(stepUntil([&] { return room.has_value(); }));
    // The second player stays in the room during the cuts, so the count of 2 after a reconnect
    // covers both seats, and that player can later witness the leave.
    dispatchRoom(other);

    std::vector<QzInternetState> losses;
    std::vector<std::pair<bool, GameRoom>> reconnects;
    // Reconnects from inside the loss callback, so each cut below should produce one entry in
    // losses and one in reconnects.
    network->addNetworkDisconnectionListener([&](QzInternetState state) {
        losses.push_back(state);
        network->reconnect([&](bool ok, GameRoom got) { reconnects.emplace_back(ok, got); }, 2);
    });

    // Two ways to lose the connection. ID is a placeholder, as the guest's id is known only at run
    // time.
    const char* cuts[][2] = {{"/drop", R"({"uid":"ID"})"}, {"/kick", R"({"uid":"ID","reason":"test"})"}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut[0]);
        std::string body = cut[1];
        // The search is case-sensitive, so it passes over the key uid and finds the placeholder;
        // in the first body that is index 8.
        body.replace(body.find("ID"), 2, me);
        // Taken before the cut, so the wait ends only on a reconnect that belongs to this round.
        const size_t before = reconnects.size();
        EXPECT_NE(battle_->control("POST", cut[0], body), "");
        ASSERT_TRUE(stepUntil([&] { return reconnects.size() > before; }, std::chrono::seconds(10)));
        EXPECT_EQ(losses.back(), QzInternetState::SERVER_FAILURE);
        EXPECT_TRUE(reconnects.back().first);
        EXPECT_EQ(reconnects.back().second.roomId, room->roomId);
        EXPECT_EQ(reconnects.back().second.players.size(), 2u);
        EXPECT_TRUE(network->isLogin());
    }
    // One loss for each cut: the reconnects themselves must not have reported further ones.
    EXPECT_EQ(losses.size(), 2u);

    std::vector<std::string> otherSaw;
    other.online->playerLeaveGameRoomListener([&](PlayerInfo player) { otherSaw.push_back(player.id); });
    std::optional<bool> leaving;
    network->leaveGameRoom([&](bool ok) { leaving = ok; }, 2);
    // The push seen by the other player shows that the leave reached the server and was not just
    // settled locally.
    ASSERT_TRUE(stepUntil([&] { return leaving.has_value() && !otherSaw.empty(); }));
    EXPECT_TRUE(*leaving);
    EXPECT_EQ(otherSaw[0], me);
}

TEST_F(BattleTest, ALogoutThatForgetsTheAddressDoesNotEndBattlesForTheRun)
{
    Network* network = Network::getInstance();
    loginAndConnect();
    bool loggedOut = false;
    network->logout(true, [&] { loggedOut = true; });
    ASSERT_TRUE(stepUntil([&] { return loggedOut; }));
    // The address is gone, so the connect below can succeed only by obtaining one again.
    EXPECT_EQ(PomeloOnline::getInstance()->getHost(), "");
    EXPECT_FALSE(network->isLogin());

    std::optional<bool> connected;
    network->connectGameServer([&](bool ok) { connected = ok; }, 2);
    ASSERT_TRUE(stepUntil([&] { return connected.has_value(); }));
    EXPECT_TRUE(*connected);
    EXPECT_TRUE(network->isLogin());
}

TEST_F(BattleTest, RefusalsAreRetriedWithinTheBudgetAndALostAnswerFails)
{
    Network* network = Network::getInstance();
    loginAndConnect();
    // The budget counts retries after the first try. With 2 refusals and budget 2 there are three
    // tries and the third succeeds; with 3 refusals all three are refused; with 1 refusal and
    // budget 0 the single try fails.
    struct Case {
        int refusals;
        int budget;
        bool expected;
    };
    for (const Case& item : {Case{2, 2, true}, Case{3, 2, false}, Case{1, 0, false}}) {
        SCOPED_TRACE(item.refusals);
        battle_->control("POST", "/refuse",
                         R"({"route":"piano.pianoHandler.dispatchRoom","code":503,"times":)" +
                             std::to_string(item.refusals) + "}");
        std::optional<bool> result;
        network->enterGameRoom([&](bool ok, GameRoom) { result = ok; }, item.budget);
        ASSERT_TRUE(stepUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, item.expected);
        // Only a successful case leaves the player in a room, and it has to be left before the
        // next case asks for one.
        if (item.expected) {
            std::optional<bool> left;
            network->leaveGameRoom([&](bool ok) { left = ok; }, 2);
            ASSERT_TRUE(stepUntil([&] { return left.has_value(); }));
        }
        // Sets the count back to 0, so that no unused refusal reaches the next case or the room
        // request after the loop.
        battle_->control("POST", "/refuse", R"({"route":"piano.pianoHandler.dispatchRoom","times":0})");
    }

    // A start the server never answers, cut off by a dropped connection:
    // reported as a failure now, not after the 100 s time-out.
    std::optional<GameRoom> room;
    network->enterGameRoom([&](bool, GameRoom got) { room = got; }, 2);
    ASSERT_TRUE(stepUntil([&] { return room.has_value(); }));
    battle_->control("POST", "/silence", R"({"route":"piano.pianoHandler.startGame"})");
    std::optional<bool> started;
    network->startGame([&](bool ok) { started = ok; }, 2);
    // Steps long enough to show that the silenced start is still pending, so the failure seen
    // later comes from the drop.
    stepFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(started.has_value());
    battle_->control("POST", "/drop", R"({"uid":")" + Manager::getMyPlayerInfo().id + "\"}");
    ASSERT_TRUE(stepUntil([&] { return started.has_value(); }));
    // The result is a failure although the call had a budget of 2.
    EXPECT_FALSE(*started);
}

} // namespace
} // namespace integration
