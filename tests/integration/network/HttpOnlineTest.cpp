// The score-server client's requests byte for byte, and how answers become results.
#include "integration/network/OnlineFixture.h"

#include "network/HttpOnline.h"
#include "state/Manager.h"
#include "state/ManagerState.h"

#include "engine/platform/HttpClient.h"

#include <optional>

namespace integration {
namespace {

using nlohmann::json;

// Checks HttpOnline in both directions: the exact method, target and body of each request, and the
// state and values its callback gets for good, broken, missing and late answers. Requests draw on
// the player, login and song stored in Manager, so tests fill those in first. For the exact
// checks, sendOne() empties the server's log, runs one operation, steps the driver until its
// callback reports, and returns the single request logged. The other tests call the client
// directly, with a fault, a hold or the network switched off beforehand.
PlayerInfo samplePlayer()
{
    PlayerInfo player;
    player.id = "7";
    // The quotes in the name show that the client escapes text in its JSON.
    player.name = "Ada \"A\" Lovelace";
    player.avatar = "https://graph.example/1001/picture";
    player.summary = "hi";
    player.coin = 350;
    player.crown = 2;
    player.star = 11;
    player.level = 4;
    // A float holds 1234.5 exactly, so the body can be compared as text without rounding digits.
    player.speed = 1234.5f;
    return player;
}

// One request as the server logged it. The fields stay empty if nothing was logged.
struct Sent {
    std::string method;
    std::string target;
    std::string body;
};

class HttpOnlineTest : public OnlineTest {
protected:
    // Runs one operation whose answer ends with `finished`; the request it sent.
    Sent sendOne(const std::function<void(bool& finished)>& operation)
    {
        // Clears earlier requests, such as a guest login, so that the count of one below covers
        // this operation alone.
        control("DELETE", "/__control/log");
        bool finished = false;
        operation(finished);
        EXPECT_TRUE(stepUntil([&] { return finished; }));
        const json log = requestLog();
        // A wrong count is noted but does not end the helper, so the empty log needs its own
        // return before log[0] is read.
        EXPECT_EQ(log.size(), 1u);
        if (log.empty()) {
            return {};
        }
        // Searches the dump of all the headers, so the check does not depend on how the header's
        // name is spelled or where it stands.
        EXPECT_EQ(log[0]["headers"].dump().find("application/json; charset=utf-8") != std::string::npos,
                  true);
        return {log[0]["method"], log[0]["target"], log[0]["body"]};
    }
};

TEST_F(HttpOnlineTest, EveryOperationSendsItsExactRequest)
{
    Manager::setMyPlayerInfo(samplePlayer());
    Manager::setLoginFacebook(FacebookInfo{"1001", "Ada", "https://graph.example/1001/picture"});
    // The two song numbers differ on purpose: the upload must send 12, the song being played, and
    // not 40, the one whose ranking is open.
    manager_detail::state().curGameSongIndex = 12;
    Manager::setCurRankSongIndex(40);
    HttpOnline* online = HttpOnline::getInstance();
    std::optional<QzInternetState> state;
    // Makes a callback that keeps the state and sets the flag sendOne() waits on. It holds both by
    // reference, so it must not outlive the operation.
    auto stateDone = [&](bool& finished) {
        return [&state, &finished](QzInternetState s) {
            state = s;
            finished = true;
        };
    };

    Sent sent = sendOne([&](bool& finished) {
        online->quickLogin([&](QzInternetState s, PlayerInfo, std::string, int) {
            state = s;
            finished = true;
        });
    });
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/v2/user");
    // The client makes up the user name, so it is read from the body and put into the expected
    // JSON; the rest must match to the byte. The JSON library writes object keys in alphabetical
    // order, which fixes the order in all the bodies here.
    const json quick = json::parse(sent.body);
    EXPECT_EQ(sent.body, json({{"country", "CN"},
                               {"imei", "device-online-1"},
                               {"user_name", quick["user_name"].get<std::string>()}})
                             .dump());
    EXPECT_EQ(quick["user_name"].get<std::string>().rfind("user", 0), 0u);

    sent = sendOne([&](bool& finished) { online->uploadMyInfo(stateDone(finished)); });
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.target, "/user");
    // The user_id is still "7" after the quick login above: its answer goes to the callback and
    // does not change the player in Manager.
    EXPECT_EQ(sent.body,
              R"({"avatar":"https://graph.example/1001/picture","coin":350,"crown":2,"level":4,)"
              R"("speed":1234.5,"star":11,"summary":"hi","user_id":"7","user_name":"Ada \"A\" Lovelace"})");

    sent = sendOne([&](bool& finished) {
        online->thirdLogin([&](QzInternetState s, PlayerInfo, std::string, int) {
            state = s;
            finished = true;
        });
    });
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/third");
    // The openid comes from the Facebook login and the visitor_id from the current player, which
    // links the two accounts in one request.
    EXPECT_EQ(sent.body, R"({"avatar":"https://graph.example/1001/picture","country":"CN","openid":"1001",)"
                         R"("user_name":"Ada","visitor_id":"7"})");

    sent = sendOne([&](bool& finished) {
        // This version has more digits than a double can hold, so it comes through unchanged only
        // if it stays a string all the way.
        online->uploadUserVersion("1700000000.1234567890123456", {}, stateDone(finished));
    });
    EXPECT_EQ(sent.target, "/fans/version");
    // An empty friend list is sent as [] and not left out.
    EXPECT_EQ(sent.body, R"({"fans":[],"user_id":"7","version":"1700000000.1234567890123456"})");

    sent = sendOne([&](bool& finished) {
        online->uploadUserVersion("1.5",
                                  {{"1002", "Ben", "https://graph.example/1002/picture"}, {"1003", "Cy", ""}},
                                  stateDone(finished));
    });
    // A friend without a picture keeps the avatar key with an empty value.
    EXPECT_EQ(sent.body, R"({"fans":[{"avatar":"https://graph.example/1002/picture","openid":"1002",)"
                         R"("user_name":"Ben"},{"avatar":"","openid":"1003","user_name":"Cy"}],)"
                         R"("user_id":"7","version":"1.5"})");

    // Clears the driver's log first, so that the song_id line found below comes from this upload.
    driver_->logs().clear();
    sent = sendOne([&](bool& finished) { online->uploadSongRecord(987, stateDone(finished)); });
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/song/record");
    // Score and song number go out as strings, "987" and "12", not as JSON numbers.
    EXPECT_EQ(sent.body, R"({"point":"987","song_id":"12","user_id":"7"})");
    EXPECT_TRUE(driver_->logs().contains("song_id = 12"));
}

TEST_F(HttpOnlineTest, RankingTargetsForEveryTypeAndArea)
{
    struct Case {
        RankAreaType area;
        RankSongType type;
        const char* target;
    };
    // The area sets only is_fan, 1 for friends and 0 for everyone. The type picks the path, and
    // only a song ranking adds song_id.
    const std::vector<Case> cases = {
        {RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR,
         "/rank/award?user_id=1&skip=0&limit=10&is_fan=0"},
        {RankAreaType::FRIENDS, RankSongType::CROWN_AND_STAR,
         "/rank/award?user_id=1&skip=0&limit=10&is_fan=1"},
        {RankAreaType::GLOBAL, RankSongType::SPEED, "/rank/speed?user_id=1&skip=0&limit=10&is_fan=0"},
        {RankAreaType::FRIENDS, RankSongType::SPEED, "/rank/speed?user_id=1&skip=0&limit=10&is_fan=1"},
        {RankAreaType::GLOBAL, RankSongType::SONG,
         "/song/record?user_id=1&skip=0&limit=10&is_fan=0&song_id=40"},
        {RankAreaType::FRIENDS, RankSongType::SONG,
         "/song/record?user_id=1&skip=0&limit=10&is_fan=1&song_id=40"},
    };
    PlayerInfo player = samplePlayer();
    player.id = signInAsGuest();
    // The targets above contain user_id=1, so another id would make every case fail for the wrong
    // reason.
    ASSERT_EQ(player.id, "1"); // the server's first player
    // Stored after the sign-in, so the requests carry the id the server knows and can be answered
    // with success.
    Manager::setMyPlayerInfo(player);
    Manager::setCurRankSongIndex(40);
    for (const Case& c : cases) {
        std::optional<QzInternetState> state;
        const Sent sent = sendOne([&](bool& finished) {
            HttpOnline::getInstance()->getRank(0, 10, c.area, c.type,
                                               [&](QzInternetState s, std::vector<PlayerInfo>) {
                                                   state = s;
                                                   finished = true;
                                               });
        });
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target);
        // Everything a ranking needs is in its query, so the GET has no body.
        EXPECT_EQ(sent.body, "");
        EXPECT_EQ(state, QzInternetState::SUCCESS) << c.target;
    }
    // A player id from the server cannot rewrite the query.
    EXPECT_EQ(HttpOnline::rankTarget("1&is_fan=1#x y", 20, 10, RankAreaType::GLOBAL, RankSongType::SPEED, 0),
              "rank/speed?user_id=1%26is_fan%3D1%23x%20y&skip=20&limit=10&is_fan=0");
}

TEST_F(HttpOnlineTest, LoginAndRankAnswersAreDecoded)
{
    PlayerInfo player;
    std::string host;
    // Starts at a value the answer does not give, so the 3014 below must have come through the
    // callback.
    int port = -1;
    std::optional<QzInternetState> state;
    HttpOnline::getInstance()->quickLogin([&](QzInternetState s, PlayerInfo p, std::string h, int n) {
        state = s;
        player = p;
        host = h;
        port = n;
    });
    ASSERT_TRUE(stepUntil([&] { return state.has_value(); }));
    EXPECT_EQ(state, QzInternetState::SUCCESS);
    EXPECT_FALSE(player.id.empty());
    EXPECT_EQ(player.avatar, "0");
    EXPECT_EQ(player.level, 1);
    EXPECT_EQ(player.country, "CN");
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 3014);

    // The login only passes the player to its callback. The ranking reads the id from Manager, so
    // the test stores it there itself.
    Manager::setMyPlayerInfo(player);
    std::vector<PlayerInfo> list;
    // Without the reset the next wait would end at once on the login's state, before the ranking
    // had answered.
    state.reset();
    HttpOnline::getInstance()->getRank(0, 10, RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR,
                                       [&](QzInternetState s, std::vector<PlayerInfo> l) {
                                           state = s;
                                           list = l;
                                       });
    ASSERT_TRUE(stepUntil([&] { return state.has_value(); }));
    EXPECT_EQ(state, QzInternetState::SUCCESS);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().id, player.id); // the asking player's own entry comes last
}

TEST_F(HttpOnlineTest, BadAnswersAreServerFailures)
{
    // The query picks the server's fault and body is what it sends for "kind=body". With
    // defaultsOnly the player must arrive without an id.
    struct Case {
        std::string query;
        std::string body;
        QzInternetState expected;
        bool defaultsOnly;
    };
    // The code must be the number 200 inside an object: the string "200" and an enclosing array
    // both fail. The 100000 nested brackets must end in a failure and not exhaust the stack. The
    // bytes C3 28 are not valid UTF-8, since 28 cannot continue the sequence that C3 begins, and
    // they spoil the whole answer.
    const std::vector<Case> cases = {
        {"kind=code&code=503", "", QzInternetState::SERVER_FAILURE, true},
        {"kind=status&status=502", "", QzInternetState::SERVER_FAILURE, true},
        {"kind=not_json", "", QzInternetState::SERVER_FAILURE, true},
        {"kind=empty", "", QzInternetState::SERVER_FAILURE, true},
        {"kind=close", "", QzInternetState::SERVER_FAILURE, true},
        {"kind=body", R"({"head":{"code":"200"}})", QzInternetState::SERVER_FAILURE, true},
        {"kind=body", R"([{"head":{"code":200}}])", QzInternetState::SERVER_FAILURE, true},
        {"kind=body", std::string(100000, '[') + std::string(100000, ']'), QzInternetState::SERVER_FAILURE,
         true},
        {"kind=body", "{\"head\":{\"code\":200},\"data\":{\"user\":{\"user_name\":\"\xc3\x28\"}}}",
         QzInternetState::SERVER_FAILURE, true},
        // Only a head: a success with a new record, no host and port 0.
        {"kind=body", R"({"head":{"code":200}})", QzInternetState::SUCCESS, true},
        // An HTTP error status with a good envelope still counts as the envelope says.
        {"kind=body&status=404", R"({"head":{"code":200},"data":{"user":{"user_id":"5"}}})",
         QzInternetState::SUCCESS, false},
    };
    for (const Case& c : cases) {
        // Set before each login, so that this case's request is the one that meets it.
        fault(c.query, c.body);
        std::optional<QzInternetState> state;
        PlayerInfo player;
        // Neither "unset" nor -1 is an expected result, so the empty host and port 0 below show
        // that the callback delivered them, on failure as well as on success.
        std::string host = "unset";
        int port = -1;
        HttpOnline::getInstance()->quickLogin([&](QzInternetState s, PlayerInfo p, std::string h, int n) {
            state = s;
            player = p;
            host = h;
            port = n;
        });
        ASSERT_TRUE(stepUntil([&] { return state.has_value(); })) << c.query;
        EXPECT_EQ(state, c.expected) << c.query << " " << c.body.substr(0, 40);
        EXPECT_EQ(host, "") << c.query;
        EXPECT_EQ(port, 0) << c.query;
        // Only the last case carries a user id, "5", so only there may the player have one.
        EXPECT_EQ(player.id.empty(), c.defaultsOnly) << c.query;
    }
}

TEST_F(HttpOnlineTest, WithoutNetworkEveryOperationAnswersAtOnceAndSendsNothing)
{
    setOnline(false);
    HttpOnline* online = HttpOnline::getInstance();
    // Gathers one state per operation, whichever callback type it came through.
    std::vector<QzInternetState> states;
    auto record = [&](QzInternetState s) { states.push_back(s); };
    online->quickLogin([&](QzInternetState s, PlayerInfo p, std::string h, int n) {
        EXPECT_TRUE(p.id.empty() && h.empty() && n == 0);
        record(s);
    });
    online->thirdLogin([&](QzInternetState s, PlayerInfo, std::string, int) { record(s); });
    online->uploadMyInfo(record);
    online->getRank(0, 10, RankAreaType::GLOBAL, RankSongType::SPEED,
                    [&](QzInternetState s, std::vector<PlayerInfo> l) {
                        EXPECT_TRUE(l.empty());
                        record(s);
                    });
    online->uploadUserVersion("1", {}, record);
    online->uploadSongRecord(5, record);
    // Compared without a single step of the driver in between, so all six callbacks must have run
    // inside the calls themselves.
    EXPECT_EQ(states, std::vector<QzInternetState>(6, QzInternetState::NO_NETWORK));
    // Gives a request sent in spite of the missing network time to show up before the log is
    // counted.
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), 0u);
}

TEST_F(HttpOnlineTest, TwoRequestsAreSentTogetherAndASilentServerTimesOutAfterSevenSeconds)
{
    // The first request is never answered; the second is answered at once.
    hold("/rank/speed");
    std::optional<QzInternetState> slow;
    std::optional<QzInternetState> quick;
    HttpOnline::getInstance()->getRank(0, 10, RankAreaType::GLOBAL, RankSongType::SPEED,
                                       [&](QzInternetState s, std::vector<PlayerInfo>) { slow = s; });
    EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForConnect(), 7);
    EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForRead(), 7);
    // The first request has to be waiting at the server before the second goes out, or the two
    // might not overlap.
    ASSERT_TRUE(waitUntilHeld(1));
    HttpOnline::getInstance()->quickLogin(
        [&](QzInternetState s, PlayerInfo, std::string, int) { quick = s; });
    ASSERT_TRUE(stepUntil([&] { return quick.has_value(); }));
    // The login came back while the ranking was still open, so requests do not queue behind one
    // another.
    EXPECT_FALSE(slow.has_value());
    EXPECT_EQ(quick, QzInternetState::SUCCESS);
    // Only the client's time-out can end it.
    ASSERT_TRUE(stepUntil([&] { return slow.has_value(); }, std::chrono::seconds(40)));
    // A time-out is reported as a server failure, not as a missing network.
    EXPECT_EQ(slow, QzInternetState::SERVER_FAILURE);
    // Lets the held request go only after the time-out has been seen; any earlier and the server's
    // answer could end the wait instead.
    release();
}

} // namespace
} // namespace integration
