/*
 * Plays whole battles between real clients and a battle server that runs under node, and skips the
 * tests where node is missing. Each Player owns a client and a recorder: call() turns the
 * asynchronous request into a blocking one, while pushes gather in the recorder until a test looks
 * for them. The fixture starts the server, join() connects a player and enters it under its id,
 * and only then can a test ask for a room. Faults such as drops, kicks, refusals and silence are
 * ordered through the server's control() requests.
 */
#include "pomelo/Client.h"

#include "support/BattleServer.h"
#include "support/Recorder.h"

#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace pomelo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::BattleServer;
using testing::Recorder;

// One of our clients playing as one player.
struct Player {
    // Only starts the connection, so a caller has to use waitConnected() before it relies on it.
    // The listener is added before connect() so that no early event is missed.
    Player(const std::string& playerId, int port) : id(playerId)
    {
        ClientConfig config;
        // Short delays keep the tests that lose a connection quick: the waits before a retry run
        // from 50 to 200 ms.
        config.reconnectDelay = 50ms;
        config.reconnectDelayMax = 200ms;
        client = std::make_unique<Client>(config);
        client->addListener(recorder);
        client->connect("127.0.0.1", port);
    }

    // Polls the state, which also covers a reconnect. Right after a drop it can still see the old
    // Connected state, so wait for the loss event first.
    bool waitConnected(std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (client->state() != State::Connected) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Sends and waits for the one answer; the reply JSON, or null on failure.
    json call(const std::string& route, const json& body, std::chrono::milliseconds timeout = 20s)
    {
        // The number of answers so far is the index of the one to come: with 3 recorded, the new
        // answer is responses()[3]. This holds only while the player has no other request open.
        const size_t before = recorder->responses().size();
        client->request(route, body.dump(), timeout, recorder->callback());
        // Waits one second longer than the request may take, so that the client's own Timeout
        // answer still arrives and ends up in last.
        if (!recorder->waitResponses(before + 1, timeout + 1s)) {
            return nullptr;
        }
        last = recorder->responses()[before];
        if (last.result != Result::Ok) {
            return nullptr;
        }
        // With exceptions off, a body that is not JSON gives a discarded value, which is neither
        // null nor an object; headCode() turns it into 0.
        return json::parse(last.body, nullptr, false);
    }

    // Filters the recorder's whole history afresh on each call, so index 0 is the oldest push of
    // that route, not the newest. An empty body becomes a discarded value but still counts as a
    // push.
    std::vector<json> pushes(const std::string& route) const
    {
        std::vector<json> found;
        for (const auto& event : recorder->pushes()) {
            if (event.route == route) {
                found.push_back(json::parse(event.body, nullptr, false));
            }
        }
        return found;
    }

    // The count covers all pushes of the route since the player was made, not those after this
    // call. To wait for a second onSitdown, ask for 2.
    bool waitPush(const std::string& route, size_t count = 1, std::chrono::milliseconds timeout = 20s)
    {
        return recorder->waitFor([&](const Recorder&) { return pushes(route).size() >= count; }, timeout);
    }

    std::string id;
    // Declared before the client, so it is destroyed after it: the client still answers its open
    // requests while it is being destroyed.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<Client> client;
    // Tells why call() gave null, for example Timeout. It keeps its former value if no answer came
    // at all.
    Response last;
};

// Gives 0 when the code is missing or is not an integer, so a null reply from a failed call()
// fails the caller's comparison instead of throwing.
int headCode(const json& reply)
{
    if (!reply.is_object()) {
        return 0;
    }
    const auto head = reply.find("head");
    if (head == reply.end() || !head->is_object()) {
        return 0;
    }
    const auto code = head->find("code");
    return code != head->end() && code->is_number_integer() ? static_cast<int>(code->get<int64_t>()) : 0;
}

// The server reads options_ when SetUp() builds it, so a derived fixture has to change them before
// it calls this SetUp().
class BattleServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!BattleServer::nodeAvailable()) {
            // The skip leaves SetUp() at once, but TearDown() still runs, with no players and a
            // null server_.
            GTEST_SKIP()
                << "node is not installed: the real battle server cannot run (scripts/test.sh installs it)";
        }
        engine::Log::setStderrEnabled(false);
        server_ = std::make_unique<BattleServer>(options_);
        ASSERT_TRUE(server_->ready()) << server_->startOutput();
    }
    void TearDown() override
    {
        // The events live in the players' recorders, so they are printed before the players go.
        if (HasFailure()) {
            for (const auto& player : players_) {
                for (const auto& event : player->recorder->events()) {
                    std::printf("%s: %s %s %s %s\n", player->id.c_str(), eventTypeName(event.type),
                                event.route.c_str(), event.body.c_str(), event.reason.c_str());
                }
            }
            std::printf("client log:\n%s\n", log_.text().c_str());
        }
        // Clients go before the server. The other way round, they would see their connections lost
        // and start to reconnect.
        players_.clear();
        server_.reset();
        engine::Log::setStderrEnabled(true);
    }

    // The reference stays valid when more players join, because the vector moves only the
    // pointers. A failure here is recorded but does not stop the test.
    Player& join(const std::string& id)
    {
        players_.push_back(std::make_unique<Player>(id, server_->port()));
        Player& player = *players_.back();
        EXPECT_TRUE(player.waitConnected());
        EXPECT_EQ(headCode(player.call("connector.entryHandler.enter", {{"player_id", id}})), 200);
        return player;
    }

    BattleServer::Options options_;
    engine::LogCapture log_;
    std::unique_ptr<BattleServer> server_;
    std::vector<std::unique_ptr<Player>> players_;
};

TEST_F(BattleServerTest, ARoomOfThreePlaysAWholeBattle)
{
    Player& first = join("p1");
    Player& second = join("p2");
    Player& third = join("p3");

    // Seats follow the order of these calls: p1 gets seat 1, p2 seat 2 and p3 seat 3. The later
    // checks on seats and points rest on that.
    json room1 = first.call("piano.pianoHandler.dispatchRoom", json::object());
    ASSERT_EQ(headCode(room1), 200) << room1.dump();
    EXPECT_EQ(room1["data"]["room"]["song"], 3);
    ASSERT_EQ(room1["data"]["room"]["players"].size(), 1u);
    EXPECT_EQ(room1["data"]["room"]["players"][0]["seat_num"], 1);

    json room2 = second.call("piano.pianoHandler.dispatchRoom", json::object());
    json room3 = third.call("piano.pianoHandler.dispatchRoom", json::object());
    EXPECT_EQ(room2["data"]["room"]["id"], room1["data"]["room"]["id"]);
    ASSERT_EQ(room3["data"]["room"]["players"].size(), 3u);
    json& seated = room3["data"]["room"]["players"][2];
    EXPECT_EQ(seated["player_id"], "p3");
    EXPECT_EQ(seated["seat_num"], 3);
    EXPECT_EQ(seated["avatar"], "0");
    EXPECT_EQ(seated["level"], 1);

    // A player hears of those who sit down after it: p1 of p2 and p3, p2 only of p3. Index 1 in
    // p1's list is therefore p3.
    ASSERT_TRUE(first.waitPush("onSitdown", 2));
    EXPECT_EQ(first.pushes("onSitdown")[1]["data"]["player"]["player_id"], "p3");
    EXPECT_TRUE(second.waitPush("onSitdown", 1));

    // Chat reaches every seat, the sender included.
    EXPECT_EQ(headCode(second.call("piano.pianoHandler.sendTextMessage", {{"content", "hi \"all\" ü"}})),
              200);
    for (Player* player : {&first, &second, &third}) {
        ASSERT_TRUE(player->waitPush("onTextMessageSend")) << player->id;
        json message = player->pushes("onTextMessageSend")[0]["data"];
        EXPECT_EQ(message["seat_num"], 2);
        EXPECT_EQ(message["content"], "hi \"all\" ü");
    }

    // Only seat 1 starts.
    EXPECT_EQ(headCode(second.call("piano.pianoHandler.startGame", json::object())), 403);
    EXPECT_EQ(headCode(first.call("piano.pianoHandler.startGame", json::object())), 200);
    for (Player* player : {&first, &second, &third}) {
        ASSERT_TRUE(player->waitPush("onPreStart")) << player->id;
        EXPECT_EQ(player->pushes("onPreStart")[0]["data"]["seconds"], 300) << "milliseconds";
        ASSERT_TRUE(player->waitPush("onStart")) << player->id;
    }

    EXPECT_EQ(headCode(first.call("piano.pianoHandler.uploadPoint", {{"is_over", 0}, {"point", 12}})), 200);
    EXPECT_EQ(headCode(second.call("piano.pianoHandler.uploadPoint", {{"is_over", 0}, {"point", 7}})), 200);
    // An onPoint push may have gone out between the two uploads and show 12 without the 7, so
    // every push is searched for one that holds both.
    ASSERT_TRUE(third.recorder->waitFor(
        [&](const Recorder&) {
            for (json push : third.pushes("onPoint")) {
                json& points = push["data"]["points"];
                if (points.size() == 3 && points[0]["point"] == 12 && points[1]["point"] == 7) {
                    return true;
                }
            }
            return false;
        },
        3s));

    // The battle ends once all three have sent is_over 1. These totals replace the earlier ones,
    // so p1 ends with 40 and not 52.
    EXPECT_EQ(headCode(first.call("piano.pianoHandler.uploadPoint", {{"is_over", 1}, {"point", 40}})), 200);
    EXPECT_EQ(headCode(second.call("piano.pianoHandler.uploadPoint", {{"is_over", 1}, {"point", 25}})), 200);
    EXPECT_EQ(headCode(third.call("piano.pianoHandler.uploadPoint", {{"is_over", 1}, {"point", 31}})), 200);
    for (Player* player : {&first, &second, &third}) {
        ASSERT_TRUE(player->waitPush("onEnd")) << player->id;
        json points = player->pushes("onEnd")[0]["data"]["points"];
        ASSERT_EQ(points.size(), 3u);
        // Points are listed by seat, so index 0 is p1 and index 2 is p3 with 31.
        EXPECT_EQ(points[0], (json{{"is_over", 1}, {"player_id", "p1"}, {"point", 40}}));
        EXPECT_EQ(points[2]["point"], 31);
    }
    EXPECT_TRUE(first.pushes("onFail").empty());

    EXPECT_EQ(headCode(third.call("piano.pianoHandler.leaveRoom", json::object())), 200);
    ASSERT_TRUE(first.waitPush("onLeave"));
    EXPECT_EQ(first.pushes("onLeave")[0]["data"]["player"]["player_id"], "p3");
}

TEST_F(BattleServerTest, LeavingSeatOneMovesTheOthersUp)
{
    Player& first = join("a1");
    Player& second = join("a2");
    first.call("piano.pianoHandler.dispatchRoom", json::object());
    second.call("piano.pianoHandler.dispatchRoom", json::object());
    EXPECT_EQ(headCode(first.call("piano.pianoHandler.leaveRoom", json::object())), 200);
    ASSERT_TRUE(second.waitPush("onPositionChange"));
    // a2 sat in seat 2 and now has seat 1. The starts below is then refused with 412 for the
    // number of players, not with the 403 that other seats get.
    json players = second.pushes("onPositionChange")[0]["data"]["room"]["players"];
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]["player_id"], "a2");
    EXPECT_EQ(players[0]["seat_num"], 1);
    EXPECT_EQ(headCode(second.call("piano.pianoHandler.startGame", json::object())), 412)
        << "too few to start";
}

TEST_F(BattleServerTest, ReconnectAfterTheServerDropsTheConnectionGetsTheRoomBack)
{
    Player& first = join("r1");
    Player& second = join("r2");
    first.call("piano.pianoHandler.dispatchRoom", json::object());
    json before = second.call("piano.pianoHandler.dispatchRoom", json::object());

    // The control answer counts the connections it cut, which shows that r2 was found before the
    // test waits for the loss.
    EXPECT_NE(server_->control("POST", "/drop", R"({"uid":"r2"})").find("\"dropped\":1"), std::string::npos);
    ASSERT_TRUE(second.recorder->waitEvent(EventType::UnexpectedDisconnect));
    ASSERT_TRUE(
        second.recorder->waitFor([](const Recorder& r) { return r.count(EventType::Connected) >= 2; }, 20s))
        << "the client reconnects on its own";
    ASSERT_TRUE(second.waitConnected());

    // The client restores only the connection by itself. The room comes back through this request,
    // and comparing the whole room object covers its id, players and seats.
    json after = second.call("connector.entryHandler.reconnect", {{"player_id", "r2"}});
    ASSERT_EQ(headCode(after), 200);
    EXPECT_EQ(after["data"]["room"], before["data"]["room"]);

    // The room still works for the player who came back.
    EXPECT_EQ(headCode(first.call("piano.pianoHandler.sendTextMessage", {{"content", "back?"}})), 200);
    EXPECT_TRUE(second.waitPush("onTextMessageSend"));

    // A player who holds no room gets a refusal, not an empty success.
    Player& stranger = *players_.emplace_back(std::make_unique<Player>("nobody", server_->port()));
    // This player is built without join(), so the reconnect request is the first thing it sends
    // and no enter comes before it.
    ASSERT_TRUE(stranger.waitConnected());
    EXPECT_EQ(headCode(stranger.call("connector.entryHandler.reconnect", {{"player_id", "nobody"}})), 404);
}

TEST_F(BattleServerTest, ControlRefusesSilencesAndPushes)
{
    Player& player = join("c1");
    // The refusal is used up by one call, so the same request succeeds right after it.
    server_->control("POST", "/refuse", R"({"route":"piano.pianoHandler.dispatchRoom","code":503})");
    EXPECT_EQ(player.call("piano.pianoHandler.dispatchRoom", json::object()),
              (json{{"head", {{"code", 503}}}}));
    EXPECT_EQ(headCode(player.call("piano.pianoHandler.dispatchRoom", json::object())), 200)
        << "refused once";

    server_->control("POST", "/silence", R"({"route":"piano.pianoHandler.startGame"})");
    // call() gives null for every failure, so last.result is needed to tell a time-out from a lost
    // connection.
    EXPECT_TRUE(player.call("piano.pianoHandler.startGame", json::object(), 300ms).is_null());
    EXPECT_EQ(player.last.result, Result::Timeout);

    server_->control("POST", "/push", R"({"route":"onStart","raw":""})");
    server_->control("POST", "/push",
                     R"({"route":"onPreStart","body":{"data":{"seconds":5000}},"uid":"c1"})");
    // The waits need not follow the order of sending, because the recorder keeps every push.
    ASSERT_TRUE(player.waitPush("onPreStart"));
    EXPECT_EQ(player.pushes("onPreStart")[0]["data"]["seconds"], 5000);
    ASSERT_TRUE(player.waitPush("onStart"));
    // Reads the raw events, since pushes() would have parsed the empty body into a discarded
    // value.
    for (const auto& event : player.recorder->pushes()) {
        if (event.route == "onStart") {
            EXPECT_EQ(event.body, "");
        }
    }
}

// Heartbeats once a second, so that their loss shows within two.
class BattleServerQuickHeartbeatTest : public BattleServerTest {
protected:
    void SetUp() override
    {
        options_.heartbeatSeconds = 1;
        BattleServerTest::SetUp();
    }
};

TEST_F(BattleServerQuickHeartbeatTest, KickIsFinalAndSilentHeartbeatsAreALoss)
{
    Player& kicked = join("k1");
    Player& quiet = join("k2");
    server_->control("POST", "/kick", R"({"uid":"k1","reason":"test"})");
    ASSERT_TRUE(kicked.recorder->waitEvent(EventType::Kicked));
    EXPECT_NE(kicked.recorder->events().back().reason.find("test"), std::string::npos);
    // Inited means that the client has given up; one that was about to retry would be Connecting.
    EXPECT_EQ(kicked.client->state(), State::Inited);

    server_->control("POST", "/heartbeats", R"({"enabled":false})");
    ASSERT_TRUE(quiet.recorder->waitEvent(EventType::UnexpectedDisconnect, 20s));
    EXPECT_EQ(quiet.recorder->events().back().reason, "heartbeat timed out");
    // Turned on again before the wait, or the new connection would be lost the same way within two
    // seconds.
    server_->control("POST", "/heartbeats", R"({"enabled":true})");
    EXPECT_TRUE(quiet.waitConnected());
}

// Local play: a lone player gets computer opponents, who play and finish.
class BattleServerWithBotsTest : public BattleServerTest {
protected:
    void SetUp() override
    {
        options_.botWaitMs = 200;
        options_.pointIntervalMs = 50;
        BattleServerTest::SetUp();
    }
};

TEST_F(BattleServerWithBotsTest, ALonePlayerGetsOpponentsWhoFinish)
{
    Player& player = join("solo");
    json room = player.call("piano.pianoHandler.dispatchRoom", json::object());
    ASSERT_EQ(room["data"]["room"]["players"].size(), 1u);
    // Wait for the opponents first: a start with too few players is refused with 412.
    ASSERT_TRUE(player.waitPush("onSitdown", 1));
    EXPECT_EQ(headCode(player.call("piano.pianoHandler.startGame", json::object())), 200);
    ASSERT_TRUE(player.waitPush("onStart"));
    // The opponents sit down together, so every seat's push came before the start's.
    const size_t opponents = player.pushes("onSitdown").size();
    EXPECT_GE(opponents, 1u);
    EXPECT_LE(opponents, 3u);
    EXPECT_EQ(headCode(player.call("piano.pianoHandler.uploadPoint", {{"is_over", 1}, {"point", 99}})), 200);
    // The player is done at once, but the end waits for the opponents to finish, hence the longer
    // limit.
    ASSERT_TRUE(player.waitPush("onEnd", 1, 30s));
    json points = player.pushes("onEnd")[0]["data"]["points"];
    // One entry for each opponent and one for the player: two opponents make three.
    ASSERT_EQ(points.size(), opponents + 1);
    for (auto& point : points) {
        EXPECT_EQ(point["is_over"], 1);
    }
    EXPECT_EQ(points[0]["player_id"], "solo");
    EXPECT_EQ(points[0]["point"], 99);
}

} // namespace
} // namespace pomelo
