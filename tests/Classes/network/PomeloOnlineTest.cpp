/*
 * These tests drive the battle connection object online_ against a server whose side they play by
 * hand. A call on online_ goes out, the test answers it with accept, handshake, answer or push,
 * and the outcome comes back through a callback. A call that can be answered without the server
 * runs its callback inside the call; other callbacks run while a frame is stepped with
 * driver.step() or stepUntil(). The network thread moves the client's own state between frames, so
 * waitClientState and waitQueued let a test reach a known point before it steps. Callbacks capture
 * test locals by reference and only record what they saw, which the checks then read.
 */
#include "Classes/network/BattleFakeFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace battletest {
namespace {

// Two views of the connection are compared here. The client's own state may change at any moment
// on the network thread, while getStatus() and the callbacks follow in a stepped frame. The test
// goes round the full circle, from disconnected through connecting and connected back to
// disconnected.
TEST_F(BattleFakeTest, StatusFollowsTheConnectionFrameByFrame)
{
    EXPECT_EQ(online_->getStatus(), PomeloOnline::DISCONNECTED);
    std::vector<State> reports;
    online_->connectGame([&](State state) { reports.push_back(state); }, false);
    EXPECT_TRUE(reports.empty()) << "the outcome comes from a later frame";
    driver.step();
    EXPECT_EQ(online_->getStatus(), PomeloOnline::CONNECTING);

    // Connecting: another connectGame is answered by the attempt under way.
    std::vector<State> second;
    // The server accepts only one connection below, yet both callbacks end with one SUCCESS each,
    // so the second call joined the first attempt instead of opening another.
    online_->connectGame([&](State state) { second.push_back(state); }, false);
    EXPECT_TRUE(second.empty());

    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    // Without this wait the single step below could run before the network thread has finished the
    // handshake, and the status check would depend on timing.
    ASSERT_TRUE(waitClientState(PomeloOnline::CONNECTED));
    EXPECT_TRUE(reports.empty()) << "nothing before the frame";
    driver.step();
    EXPECT_EQ(online_->getStatus(), PomeloOnline::CONNECTED);
    ASSERT_EQ(reports, std::vector<State>{State::SUCCESS});
    EXPECT_TRUE(driver.logs().contains("PomeloOnlineconnectsuccess"));
    // A repeated callback would come in a later frame, so a few idle frames must pass before the
    // count means anything.
    driver.step(3);
    EXPECT_EQ(reports.size(), 1u) << "the connect callback runs once";
    EXPECT_EQ(second, std::vector<State>{State::SUCCESS});

    // Connected: connectGame answers at once.
    online_->connectGame([&](State state) { reports.push_back(state); }, false);
    // No frame is stepped between the call and these checks: reports grows from one entry to two
    // inside connectGame itself.
    EXPECT_EQ(reports.back(), State::SUCCESS);
    EXPECT_EQ(reports.size(), 2u);

    int stopped = 0;
    online_->stop([&] { ++stopped; });
    // Stopping a live connection needs the network thread to close it, so the callback cannot have
    // run yet.
    EXPECT_EQ(stopped, 0);
    ASSERT_TRUE(stepUntil([&] { return stopped > 0; }));
    EXPECT_EQ(online_->getStatus(), PomeloOnline::DISCONNECTED);
    driver.step(3);
    EXPECT_EQ(stopped, 1);

    // Disconnected: a stop calls back at once.
    online_->stop([&] { ++stopped; });
    // The count goes from 1 to 2 without a step, because there is nothing left to close.
    EXPECT_EQ(stopped, 2);
}

// Both failures are reported inside connectGame, without a frame. The missing network is tried
// first, while an address is still set; the missing address is tried after the network is back.
TEST_F(BattleFakeTest, ConnectWithoutNetworkOrAddress)
{
    std::vector<State> reports;
    setOnline(false);
    online_->connectGame([&](State state) { reports.push_back(state); }, false);
    EXPECT_EQ(reports, std::vector<State>{State::NO_NETWORK}) << "at once, inside the call";

    setOnline(true);
    bool loggedOut = false;
    // With no connection open the logout calls back at once. It also resets the address to an
    // empty host and port -1, which the next connectGame then runs into.
    online_->logout(true, [&] { loggedOut = true; });
    EXPECT_TRUE(loggedOut);
    EXPECT_EQ(online_->getHost(), "");
    EXPECT_EQ(online_->getPort(), -1);
    online_->connectGame([&](State state) { reports.push_back(state); }, false);
    EXPECT_EQ(reports.back(), State::REFUSED) << "the client takes no empty host";
    // The logged text joins host and port with a comma, so the empty host and -1 give ",-1" after
    // the colon.
    EXPECT_TRUE(driver.logs().contains("PomeloOnlineconnect:,-1"));
}

TEST_F(BattleFakeTest, ALostConnectionIsReportedAndClearsTheEnteredFlag)
{
    connectAndEnter();
    int lost = 0;
    // The status is taken inside the callback because it moves on as soon as the client starts to
    // reconnect; read after stepUntil it could already be another one.
    int statusDuringCallback = 0;
    online_->disconnectListener([&] {
        ++lost;
        statusDuringCallback = online_->getStatus();
    });
    server_.closeClient();
    ASSERT_TRUE(stepUntil([&] { return lost > 0; }));
    EXPECT_EQ(statusDuringCallback, PomeloOnline::NO_STATE);
    EXPECT_FALSE(online_->getIsEnterGameServer());

    // The client reconnects on its own: connected again, but not entered.
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    ASSERT_TRUE(stepUntil([&] { return online_->getIsConnectPomelo(); }));
    // Connected and entered are separate facts: getIsConnectPomelo() is true again here, while
    // getIsConnectGameServer() stays false until the player enters once more.
    EXPECT_FALSE(online_->getIsConnectGameServer());
    driver.step(3);
    // The reconnection and the frames after it must not report the same loss a second time.
    EXPECT_EQ(lost, 1);
}

// A listener may call back into online_ while the loss is being reported. The connectGame inside
// it has to end the client's pending retry first, and only then start a connection of its own.
TEST_F(BattleFakeTest, ConnectGameFromTheLostCallbackMakesAFreshConnection)
{
    pomelo::ClientConfig config = fastConfig();
    config.reconnectDelay = std::chrono::seconds(2); // the client's own retry would come later
    // The configuration is given at construction, so the fixture's object is replaced, and the new
    // one needs the server's address before connectUp().
    online_ = engine::createRef<PomeloOnline>(config);
    online_->setHostPort("127.0.0.1", server_.port());
    connectUp();
    int lost = 0;
    int clientState = 0;
    std::vector<State> reports;
    online_->disconnectListener([&] {
        ++lost;
        online_->connectGame([&](State state) { reports.push_back(state); }, false);
        // Read directly after connectGame, still inside the callback, to catch the moment between
        // the ended retry and the new attempt.
        clientState = online_->client().getState();
    });
    server_.closeClient();
    ASSERT_TRUE(stepUntil([&] { return lost > 0; }));
    // The network thread may already have finished the disconnect.
    EXPECT_TRUE(clientState == PomeloOnline::DISCONNECTING || clientState == PomeloOnline::DISCONNECTED)
        << "the client's own reconnection is stopped, state " << clientState;
    // The new attempt starts only once the old connection is fully down, so frames are stepped
    // until the client is connecting, and the server accepts after that.
    ASSERT_TRUE(stepUntil([&] { return online_->client().getState() == PomeloOnline::CONNECTING; }));
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    ASSERT_TRUE(stepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<State>{State::SUCCESS});
    EXPECT_EQ(lost, 1);
}

// The client's loss events reach the game, also where the state alone
// would hide them.
TEST_F(BattleFakeTest, KickAndFastReconnectAreLosses)
{
    connectAndEnter();
    int lost = 0;
    online_->disconnectListener([&] { ++lost; });

    // Dropped and connected again before the next frame.
    server_.closeClient();
    // No frame is stepped from the close to the new connection. Comparing the status of two frames
    // would show connected both times; only the queued loss event tells that the connection in
    // between was dropped.
    ASSERT_TRUE(server_.accept());
    ASSERT_TRUE(server_.handshake());
    ASSERT_TRUE(waitClientState(PomeloOnline::CONNECTED));
    ASSERT_TRUE(waitQueued(2)); // the loss and the new connection
    driver.step();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(online_->getStatus(), PomeloOnline::CONNECTED);
    EXPECT_FALSE(online_->getIsConnectGameServer()) << "the new connection has not entered";

    // A kick ends the connection for good.
    server_.send(PackageType::Kick, R"({"reason":"test"})");
    ASSERT_TRUE(stepUntil([&] { return lost == 2; }));
    driver.step();
    EXPECT_EQ(online_->getStatus(), PomeloOnline::DISCONNECTED);
    driver.step(3);
    EXPECT_EQ(lost, 2);
}

TEST_F(BattleFakeTest, ARefusedHandshakeEndsTheConnectAsRefused)
{
    std::vector<State> reports;
    online_->connectGame([&](State state) { reports.push_back(state); }, false);
    ASSERT_TRUE(server_.accept());
    // The client's handshake is read off here and answered by hand, since server_.handshake()
    // would accept it. A code of 500 in place of 200 makes the client give up, so the connect ends
    // as REFUSED and not in a retry.
    server_.readType(PackageType::Handshake);
    server_.send(PackageType::Handshake, R"({"code":500})");
    ASSERT_TRUE(stepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<State>{State::REFUSED});
    EXPECT_EQ(online_->getStatus(), PomeloOnline::DISCONNECTED);
}

// The loss listener stays registered through both stops and is checked once at the end. The second
// connectUp() also shows that the object can be used again after a stop.
TEST_F(BattleFakeTest, AStopIsNoLoss)
{
    connectUp();
    int lost = 0;
    online_->disconnectListener([&] { ++lost; });
    bool stopped = false;
    online_->stop([&] { stopped = true; });
    ASSERT_TRUE(stepUntil([&] { return stopped; }));
    // A second stop before the first ends replaces its callback.
    connectUp();
    int first = 0;
    int second = 0;
    online_->stop([&] { ++first; });
    online_->stop([&] { ++second; });
    ASSERT_TRUE(stepUntil([&] { return second > 0; }));
    // Gives a late call of the replaced callback, or a late loss report, the frames it would need
    // to show up.
    driver.step(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(lost, 0);
}

// The stop comes before any frame has been stepped, so the connect may have hardly begun. Its
// callback is dropped, not called with a failure: reports stays empty even after the stop has
// completed.
TEST_F(BattleFakeTest, AStopInTheFrameOfTheConnectEndsTheAttempt)
{
    std::vector<State> reports;
    online_->connectGame([&](State state) { reports.push_back(state); }, false);
    bool stopped = false;
    online_->stop([&] { stopped = true; });
    EXPECT_FALSE(stopped) << "the attempt under way is ended first";
    ASSERT_TRUE(stepUntil([&] { return stopped; }));
    EXPECT_EQ(online_->client().getState(), PomeloOnline::DISCONNECTED);
    EXPECT_TRUE(reports.empty());
}

// Each row sends one request, and the server reads it back before the next is sent, so a row is
// compared with its own request. No request is answered, which is why the callbacks can be null.
TEST_F(BattleFakeTest, RequestBodiesAndRoutes)
{
    connectUp();
    struct Case {
        std::function<void()> send;
        const char* route;
        const char* body;
    };
    // Bodies are compared as exact text, so member order counts: is_over stands before point. The
    // flag travels as the number 1 or 0, not as true or false. In the chat rows quotes are
    // escaped, ü stays as its UTF-8 bytes c3 bc, and the byte ff, which can never occur in UTF-8,
    // becomes the replacement character ef bf bd.
    const Case cases[] = {
        {[&] { online_->enterGameServer(nullptr, false); }, "connector.entryHandler.enter",
         R"({"player_id":"me-1"})"},
        {[&] { online_->reconnect(nullptr); }, "connector.entryHandler.reconnect", R"({"player_id":"me-1"})"},
        {[&] { online_->enterGameRoom(nullptr); }, "piano.pianoHandler.dispatchRoom", "{}"},
        {[&] { online_->leaveGameRoom(nullptr); }, "piano.pianoHandler.leaveRoom", "{}"},
        {[&] { online_->startGame(nullptr); }, "piano.pianoHandler.startGame", "{}"},
        {[&] { online_->uploadScore(57, true, nullptr); }, "piano.pianoHandler.uploadPoint",
         R"({"is_over":1,"point":57})"},
        {[&] { online_->uploadScore(0, false, nullptr); }, "piano.pianoHandler.uploadPoint",
         R"({"is_over":0,"point":0})"},
        {[&] { online_->sendMessage("say \"hi\" ü", nullptr); }, "piano.pianoHandler.sendTextMessage",
         "{\"content\":\"say \\\"hi\\\" \xc3\xbc\"}"},
        {[&] { online_->sendMessage("bad \xff byte", nullptr); }, "piano.pianoHandler.sendTextMessage",
         "{\"content\":\"bad \xef\xbf\xbd byte\"}"},
    };
    for (const Case& item : cases) {
        item.send();
        const pomelo::Message request = readRequest();
        EXPECT_EQ(request.type, pomelo::MessageType::Request);
        EXPECT_EQ(request.route, item.route);
        EXPECT_EQ(request.body, item.body) << item.route;
    }
}

TEST_F(BattleFakeTest, ChecksBeforeSending)
{
    std::vector<State> reports;
    auto record = [&](State state) { reports.push_back(state); };
    // The room routes pass a second argument; only the state matters here, so the room is dropped
    // and both callback kinds share one list.
    auto recordRoom = [&](State state, GameRoom) { reports.push_back(state); };

    // No connection and no network: the enter route tests the connection first.
    setOnline(false);
    online_->enterGameServer(record, false);
    online_->enterGameRoom(recordRoom);
    online_->leaveGameRoom(record);
    online_->startGame(record);
    online_->uploadScore(1, false, record);
    online_->sendMessage("x", record);
    online_->reconnect(recordRoom);
    // All seven answers are in the list before any frame is stepped, in the order of the calls.
    EXPECT_EQ(reports, (std::vector<State>{State::NOT_CONNECTED, State::NO_NETWORK, State::NO_NETWORK,
                                           State::NO_NETWORK, State::NO_NETWORK, State::NO_NETWORK,
                                           State::NO_NETWORK}));

    // A network but no connection: the game routes say so at once; reconnect
    // goes to the client, which answers that it has no connection.
    setOnline(true);
    reports.clear();
    online_->enterGameRoom(recordRoom);
    online_->startGame(record);
    online_->reconnect(recordRoom);
    EXPECT_EQ(reports, (std::vector<State>{State::NOT_CONNECTED, State::NOT_CONNECTED}));
    // Only two of the three answers exist so far. The one for reconnect needs a frame, and it
    // arrives as FAILED where the game routes gave NOT_CONNECTED.
    ASSERT_TRUE(stepUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports.back(), State::FAILED);
}

// Both requests use the same route, so the route cannot tell their replies apart; the message id
// has to. The callbacks run in the order of the replies, which makes rooms[0] the result of the
// second request.
TEST_F(BattleFakeTest, RepliesDecodeAndReachTheRequestTheyAnswer)
{
    connectUp();
    std::vector<std::pair<State, GameRoom>> rooms;
    online_->enterGameRoom([&](State state, GameRoom room) { rooms.emplace_back(state, std::move(room)); });
    online_->enterGameRoom([&](State state, GameRoom room) { rooms.emplace_back(state, std::move(room)); });
    const pomelo::Message first = readRequest();
    const pomelo::Message second = readRequest();
    // Answered in reverse order; the first request is refused.
    answer(
        second.id,
        R"({"head":{"code":200},"data":{"room":{"id":7,"song":4,"players":[{"player_id":"a","seat_num":1},null]}}})");
    // The code is the text "200" and not the number, so the reply counts as a refusal and the
    // callback gets an empty room.
    answer(first.id, R"({"head":{"code":"200"}})");
    ASSERT_TRUE(stepUntil([&] { return rooms.size() == 2; }));
    EXPECT_EQ(rooms[0].first, State::SUCCESS);
    EXPECT_EQ(rooms[0].second.roomId, 7);
    EXPECT_EQ(rooms[0].second.song, 4);
    ASSERT_EQ(rooms[0].second.players.size(), 2u);
    EXPECT_EQ(rooms[0].second.players[0].seatNum, 1);
    // The null in the players list still takes a place, as a player with default values, so the
    // list keeps its length of 2.
    EXPECT_EQ(rooms[0].second.players[1].id, "");
    EXPECT_EQ(rooms[1].first, State::REFUSED);
    EXPECT_TRUE(rooms[1].second.players.empty());
    EXPECT_EQ(rooms[1].second.roomId, 0);
}

TEST_F(BattleFakeTest, ARequestCutOffByALostConnectionFails)
{
    connectAndEnter();
    std::vector<State> reports;
    online_->startGame([&](State state) { reports.push_back(state); });
    // Reading the request proves that it left the client before the close. The failure then
    // belongs to a request waiting for its reply, not to one that was never sent.
    readRequest();
    server_.closeClient();
    ASSERT_TRUE(stepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<State>{State::FAILED});
}

TEST_F(BattleFakeTest, AReconnectCountsAsEnteredAgain)
{
    connectUp();
    std::vector<State> reports;
    GameRoom got;
    online_->reconnect([&](State state, GameRoom room) {
        reports.push_back(state);
        got = std::move(room);
    });
    const pomelo::Message request = readRequest();
    answer(request.id, R"({"head":{"code":200},"data":{"room":{"id":3,"song":1,"players":[]}}})");
    ASSERT_TRUE(stepUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0], State::SUCCESS);
    EXPECT_EQ(got.roomId, 3);
    // enterGameServer is not called in this test, so the flag can only come from the successful
    // reply to reconnect.
    EXPECT_TRUE(online_->getIsConnectGameServer());
}

// The reply and the pushes are all queued before the one frame that delivers them. The order list
// therefore shows the order of dispatch, not the order of arrival.
TEST_F(BattleFakeTest, PushesAreDecodedAndDispatchedBeforeRepliesOutsideTheLock)
{
    connectUp();
    std::vector<std::string> order;
    bool lockFree = true;
    // The results of both callbacks are combined, so one callback that finds the lock taken leaves
    // lockFree false to the end.
    auto checkLock = [&] {
        std::unique_lock<std::mutex> lock(PomeloClient::eventLock, std::try_to_lock);
        lockFree = lockFree && lock.owns_lock();
    };
    // Starts at a value the push cannot produce. The push carries milliseconds, so 5000 must
    // arrive as 5.0.
    float seconds = -1.0f;
    int starts = 0;
    online_->gameReadyStartListener([&](float value) {
        checkLock();
        order.push_back("onPreStart");
        seconds = value;
    });
    online_->gameStartListener([&] { ++starts; });
    // A listener set later replaces the earlier one, so "first fail listener" must not appear in
    // the order.
    online_->gameFailListener([&] { order.push_back("first fail listener"); });
    online_->gameFailListener([&] { order.push_back("onFail"); });
    std::vector<BattlePoint> points;
    online_->scoreChangeListener([&](std::vector<BattlePoint> value) { points = std::move(value); });
    int seat = 0;
    std::string content;
    online_->receiveMessageListener([&](int s, std::string text) {
        seat = s;
        content = std::move(text);
    });
    PlayerInfo sat;
    online_->playerEnterGameRoomListener([&](PlayerInfo player) { sat = std::move(player); });

    online_->startGame([&](State) {
        checkLock();
        order.push_back("reply");
    });
    const pomelo::Message request = readRequest();
    // The reply is sent before every push, yet its callback has to run last.
    answer(request.id, kSuccess);
    push("onPreStart", R"({"data":{"seconds":5000}})");
    // onStart and onFail listeners take no data, so an empty or unreadable body must not keep them
    // from being called. The unknown route after them has no listener and must not disturb the
    // pushes that follow.
    push("onStart", "");
    push("onFail", "not json at all");
    push("onUnknown", R"({"data":{}})");
    push("onPoint", R"({"data":{"points":[{"player_id":"a","point":12,"is_over":1},{"player_id":"b"}]}})");
    push("onTextMessageSend", R"({"data":{"seat_num":2,"content":"hey"}})");
    push("onSitdown", R"({"data":{"player":{"player_id":"b","seat_num":2}}})");
    ASSERT_TRUE(waitQueued(7));
    driver.step();
    EXPECT_EQ(order, (std::vector<std::string>{"onPreStart", "onFail", "reply"}));
    EXPECT_TRUE(lockFree);
    EXPECT_FLOAT_EQ(seconds, 5.0f);
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].point, 12);
    EXPECT_TRUE(points[0].isOver);
    EXPECT_FALSE(points[1].isOver);
    EXPECT_EQ(seat, 2);
    EXPECT_EQ(content, "hey");
    EXPECT_EQ(sat.id, "b");
    EXPECT_EQ(sat.seatNum, 2);
}

// The network thread queues while the main thread drains and its callbacks
// send; the thread-sanitizer run of this test checks the hand-over.
TEST_F(BattleFakeTest, AFloodOfPushesArrivesWholeAndInOrderWhileCallbacksSend)
{
    connectUp();
    constexpr int kPushes = 2000;
    std::vector<int> seen;
    online_->scoreChangeListener([&](std::vector<BattlePoint> points) {
        // An empty list is recorded as -1, which matches no index, so a push that lost its points
        // fails the comparison below.
        seen.push_back(points.empty() ? -1 : points[0].point);
        // Sends at 100, 200 and so on up to 2000, which makes 20 requests from inside callbacks
        // while pushes are still arriving.
        if (seen.size() % 100 == 0) {
            online_->uploadScore(static_cast<int>(seen.size()), false, nullptr);
        }
    });
    // The server side needs a thread of its own, because the main thread must keep stepping frames
    // while the pushes are sent.
    std::thread serverThread([&] {
        for (int i = 0; i < kPushes; ++i) {
            push("onPoint", R"({"data":{"points":[{"player_id":"a","point":)" + std::to_string(i) + "}]}}");
        }
    });
    const bool all = stepUntil([&] { return seen.size() >= size_t(kPushes); }, 30s);
    // The join comes before the assertion: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    serverThread.join();
    ASSERT_TRUE(all) << seen.size();
    for (int i = 0; i < kPushes; ++i) {
        ASSERT_EQ(seen[size_t(i)], i);
    }
}

// The callback of a reply starts a new request on the same route. The old request must be settled
// before its callback runs, or the new callback could be lost or called with the old reply; the
// refusal and the success have to land in separate lists.
TEST_F(BattleFakeTest, ACallbackMaySendOnItsOwnRoute)
{
    connectUp();
    std::vector<State> first;
    std::vector<State> second;
    online_->startGame([&](State state) {
        first.push_back(state);
        online_->startGame([&](State again) { second.push_back(again); });
    });
    answer(readRequest().id, kRefusal);
    ASSERT_TRUE(stepUntil([&] { return !first.empty(); }));
    answer(readRequest().id, kSuccess);
    ASSERT_TRUE(stepUntil([&] { return !second.empty(); }));
    EXPECT_EQ(first, std::vector<State>{State::REFUSED});
    EXPECT_EQ(second, std::vector<State>{State::SUCCESS});
}

} // namespace
} // namespace battletest
