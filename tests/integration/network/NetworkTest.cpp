// The facade's request pattern against the local server: budgets counted in
// the server's request log, busy and stop rules, stale answers, logins.
#include "integration/network/OnlineFixture.h"

#include "network/Network.h"
#include "state/Manager.h"

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/HttpClient.h"

#include <optional>

namespace integration {
namespace {

using nlohmann::json;

// One facade operation started with a callback and a budget.
struct Operation {
    // Streamed into the expectations of the loops below, so a failure tells which operation broke.
    const char* name;
    // Takes the result callback and the budget. Whatever else an operation needs is fixed in
    // operations().
    std::function<void(std::function<void(bool)>, int)> start;
};

class NetworkTest : public OnlineTest {
protected:
    // The order matters: EveryStopDropsItsCallbackAndTheOperationCanStartAgain pairs entry i with
    // entry i of its own list of stops. The lambdas hold the facade's raw pointer, so the list
    // must not outlive the instance that TearDown destroys.
    std::vector<Operation> operations()
    {
        Network* network = Network::getInstance();
        return {
            {"quick login", [network](auto done, int budget) { network->quickLogin(done, budget); }},
            {"social login", [network](auto done, int budget) { network->thirdLogin(done, budget, false); }},
            {"player upload", [network](auto done, int budget) { network->uploadMyInfo(done, budget); }},
            {"ranking",
             [network](auto done, int budget) {
                 // getRank also hands over a list of players, which this wrapper drops so that the
                 // callback fits the common bool form.
                 network->getRank(
                     0, 10, RankAreaType::GLOBAL, RankSongType::SPEED,
                     [done](bool ok, std::vector<PlayerInfo>) { done(ok); }, budget);
             }},
            {"song score",
             [network](auto done, int budget) { network->uploadSongRecord(321, done, budget); }},
            {"friends upload",
             [network](auto done, int budget) { network->uploadUserVersion("1.0", {}, done, budget); }},
        };
    }

    // A signed-in guest with a stored social profile and a signed-in plugin,
    // so that every operation reaches the server.
    void prepareEveryOperation()
    {
        // signInAsGuest empties the request log before it returns, so the login does not count in
        // the tests' totals.
        const std::string id = signInAsGuest();
        // A failed ASSERT leaves just this helper. The test that called it runs on and fails at
        // its own checks.
        ASSERT_FALSE(id.empty());
        Manager::setLoginFacebook(FacebookInfo{"1001", "Ada", "https://graph.example/1001/picture"});
        social_->loggedIn = true;
    }

    // Gives method and target of the logged requests in log order, for example "GET
    // /rank/speed?user_id=1&skip=0&limit=10&is_fan=0".
    std::vector<std::string> targets()
    {
        std::vector<std::string> out;
        for (const json& entry : requestLog()) {
            out.push_back(entry["method"].get<std::string>() + " " + entry["target"].get<std::string>());
        }
        return out;
    }
};

// The budget counts retries, not sends: budget 0 allows one request and budget 2 allows three. The
// callback reports once, after the last of them has failed.
TEST_F(NetworkTest, ABudgetOfNSendsNPlusOneRequestsThenReportsFalseOnce)
{
    prepareEveryOperation();
    for (const Operation& operation : operations()) {
        for (const int budget : {0, 2}) {
            control("DELETE", "/__control/log");
            // Arms one failure for each allowed send. With budget 2 that is three, so a wrongly
            // sent fourth request would get past the fault and show up as a log count of 4.
            fault("kind=code&code=500&count=" + std::to_string(budget + 1));
            std::vector<bool> results;
            operation.start([&](bool ok) { results.push_back(ok); }, budget);
            ASSERT_TRUE(stepUntil([&] { return !results.empty(); })) << operation.name;
            // Runs on after the first report, so that a second callback or an extra request would
            // have come in before the checks. It also keeps late answers out of the next pass,
            // whose log starts empty.
            ASSERT_TRUE(settle()) << operation.name;
            EXPECT_EQ(results, std::vector<bool>{false}) << operation.name << " budget " << budget;
            EXPECT_EQ(logCount(), static_cast<size_t>(budget + 1)) << operation.name << " budget " << budget;
            control("DELETE", "/__control/fault");
        }
    }
}

// Unreadable answers use up the budget like error codes do. Two bad answers and a budget of 2
// leave just the third send to succeed, hence three log entries and one true.
TEST_F(NetworkTest, ServerFailuresWithinTheBudgetEndInSuccess)
{
    prepareEveryOperation();
    for (const Operation& operation : operations()) {
        control("DELETE", "/__control/log");
        fault("kind=not_json&count=2");
        std::vector<bool> results;
        operation.start([&](bool ok) { results.push_back(ok); }, 2);
        ASSERT_TRUE(stepUntil([&] { return !results.empty(); })) << operation.name;
        EXPECT_EQ(results, std::vector<bool>{true}) << operation.name;
        EXPECT_EQ(logCount(), 3u) << operation.name;
    }
}

TEST_F(NetworkTest, WithoutNetworkEveryOperationFailsInsideTheCallEvenWithoutALimit)
{
    prepareEveryOperation();
    setOnline(false);
    for (const Operation& operation : operations()) {
        std::vector<bool> results;
        // A budget of -1 means no limit. The result is checked without stepping a frame, so the
        // callback must have run before start returned; a retry loop waiting for the network would
        // leave results empty here.
        operation.start([&](bool ok) { results.push_back(ok); }, -1);
        EXPECT_EQ(results, std::vector<bool>{false}) << operation.name;
    }
    ASSERT_TRUE(settle());
    // The connection check answers before anything is sent. The log can still be read because
    // setOnline changes the host's answer and leaves the local server running.
    EXPECT_EQ(logCount(), 0u);
    // Each operation has ended: with the network back they send again.
    setOnline(true);
    bool ok = false;
    Network::getInstance()->uploadMyInfo([&](bool result) { ok = result; }, 0);
    EXPECT_TRUE(stepUntil([&] { return ok; }));
}

TEST_F(NetworkTest, EveryStopDropsItsCallbackAndTheOperationCanStartAgain)
{
    prepareEveryOperation();
    Network* network = Network::getInstance();
    // Must stay in the same order as operations(), since both lists are walked with one index.
    const std::vector<std::function<void()>> stops = {
        [network] { network->stopQuickLogin(); },       [network] { network->stopThirdLogin(); },
        [network] { network->stopUploadMyInfo(); },     [network] { network->stopGetRank(); },
        [network] { network->stopUploadSongRecord(); }, [network] { network->stopUploadUserVersion(); },
    };
    const std::vector<Operation> all = operations();
    for (size_t i = 0; i < all.size(); ++i) {
        control("DELETE", "/__control/log");
        bool stoppedHeard = false;
        all[i].start([&](bool) { stoppedHeard = true; }, 2);
        // No frame has run since the start, so the stop meets an operation that is still pending.
        stops[i]();
        std::optional<bool> again;
        all[i].start([&](bool ok) { again = ok; }, 2); // not busy any more: sent at once
        ASSERT_TRUE(stepUntil([&] { return again.has_value(); })) << all[i].name;
        ASSERT_TRUE(settle()) << all[i].name; // the stopped request's answer comes too
        EXPECT_FALSE(stoppedHeard) << all[i].name;
        EXPECT_EQ(again, std::optional<bool>(true)) << all[i].name;
        // One entry is the stopped request, which still reaches the server, and the other is the
        // restart. A count of 1 would mean that the restart was swallowed as busy.
        EXPECT_EQ(logCount(), 2u) << all[i].name;
    }
}

// Checks the waits from both sides: nothing is sent shortly before a wait ends, and the next
// request follows once it has passed.
TEST_F(NetworkTest, AnUnlimitedBudgetWaitsLongerBetweenTriesUntilSuccess)
{
    const std::string id = signInAsGuest();
    // Three failures make three waits, and the fourth send succeeds.
    fault("kind=code&count=3");
    std::vector<bool> results;
    Network::getInstance()->uploadMyInfo([&](bool ok) { results.push_back(ok); }, -1);
    // kFrozen goes to the driver as the frame time in place of following the wall clock. With real
    // time, the first wait could run out while the test is still polling the log.
    ASSERT_TRUE(stepUntil([&] { return logCount() == 1; }, std::chrono::seconds(20), kFrozen));
    // Waits of 1 s, 2 s and 4 s of game time come between the four sends.
    const std::vector<float> waits = {1.0f, 2.0f, 4.0f};
    for (size_t i = 0; i < waits.size(); ++i) {
        ASSERT_TRUE(settle(kFrozen)); // the failed answer is in and the next try waits
        // Stops 0.1 s short of the wait, at 0.9 s, 1.9 s and 3.9 s of game time.
        driver_->stepSeconds(waits[i] - 0.1f);
        ASSERT_TRUE(settle(kFrozen));
        // In the first pass i is 0 and the log must still hold one request; in the last pass i is
        // 2 and it must hold three.
        EXPECT_EQ(logCount(), i + 1) << "sent again before its wait";
        // Steps in real time again, which soon covers the missing 0.1 s. The log then grows to i +
        // 2: two, three and at last four requests.
        ASSERT_TRUE(stepUntil([&] { return logCount() == i + 2; })) << "retry " << i + 1;
    }
    ASSERT_TRUE(stepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    // The wait stops growing at 30 s. Doubling on from 1, 2 and 4 would be far beyond that by the
    // ninth step.
    EXPECT_FLOAT_EQ(Network::unlimitedRetryWait(9), 30.0f);
}

TEST_F(NetworkTest, AStopEndsAnUnlimitedRetryLoop)
{
    signInAsGuest();
    // More failures than the test could use up, so a retry that slipped through could not end the
    // loop by succeeding.
    fault("kind=code&count=100");
    bool called = false;
    Network::getInstance()->getRank(
        0, 10, RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR,
        [&](bool, std::vector<PlayerInfo>) { called = true; }, -1);
    ASSERT_TRUE(stepUntil([&] { return logCount() == 1; }, std::chrono::seconds(20), kFrozen));
    ASSERT_TRUE(settle(kFrozen));          // the failure is in: the next try waits
    Network::getInstance()->stopGetRank(); // the screen that asked has gone
    // Longer than the first wait of 1 s and also than the 30 s limit, so a retry that survived the
    // stop would have been due by now.
    driver_->stepSeconds(40.0f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), 1u);
    EXPECT_FALSE(called);
}

// A second login while the first is pending joins the request on its way and takes over the
// report. The first callback is dropped, not called with false.
TEST_F(NetworkTest, ASecondCallWhileBusySendsNothingAndOnlyTheNewCallbackHears)
{
    std::vector<std::string> heard;
    Network::getInstance()->quickLogin([&](bool) { heard.push_back("first"); }, 2);
    Network::getInstance()->quickLogin([&](bool ok) { heard.push_back(ok ? "second ok" : "second failed"); },
                                       2);
    ASSERT_TRUE(stepUntil([&] { return !heard.empty(); }));
    // Gives a wrongly kept first callback or a second request the time to show before the counts
    // are checked.
    ASSERT_TRUE(settle());
    EXPECT_EQ(heard, std::vector<std::string>{"second ok"});
    EXPECT_EQ(logCount(), 1u);
}

TEST_F(NetworkTest, GuestLoginInstallsThePlayerAndTheBattleServer)
{
    bool ok = false;
    Network::getInstance()->quickLogin([&](bool result) { ok = result; }, 2);
    ASSERT_TRUE(stepUntil([&] { return ok; }));
    const PlayerInfo me = Manager::getMyPlayerInfo();
    EXPECT_EQ(me.id, "1");
    // The fixture's host answers TW for the country, yet the installed player carries CN.
    EXPECT_EQ(me.country, "CN");
    EXPECT_EQ(Manager::getLoginStatus(), LoginStatus::QUICK);
    EXPECT_EQ(Manager::getLastLoginStatus(), LoginStatus::QUICK);
    EXPECT_EQ(Network::getInstance()->getBattleHost(), "127.0.0.1");
    EXPECT_EQ(Network::getInstance()->getBattlePort(), 3014);
}

// An answer may carry the success code and still be useless. Without a battle server the login
// counts as failed, and nothing from that answer may be installed.
TEST_F(NetworkTest, ALoginWithoutBattleServerLeavesThePlayerSignedOut)
{
    // Set to something other than NONE or QUICK, so that the failed login would be noticed if it
    // overwrote the last status.
    Manager::setLastLoginStatus(LoginStatus::THIRD);
    fault("kind=body", R"({"data":{"user":{"user_id":"55"}},"head":{"code":200}})");
    std::optional<bool> result;
    Network::getInstance()->quickLogin([&](bool ok) { result = ok; }, 2);
    ASSERT_TRUE(stepUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(logCount(), 1u); // a success of the server: not retried
    EXPECT_EQ(Manager::getLoginStatus(), LoginStatus::NONE);
    EXPECT_EQ(Manager::getLastLoginStatus(), LoginStatus::THIRD);
    // User 55 from the answer was not kept, not even in part.
    EXPECT_EQ(Manager::getMyPlayerInfo().id, "");
    // The operation has ended: the next call sends anew.
    result.reset();
    Network::getInstance()->quickLogin([&](bool ok) { result = ok; }, 2);
    ASSERT_TRUE(stepUntil([&] { return result.has_value(); }));
    // The fault was used up by the first call, so this one gets the server's ordinary answer.
    EXPECT_TRUE(*result);
    EXPECT_EQ(logCount(), 2u);
}

// Stopping a login silences the callback but does not undo the login. Code that stops one must
// expect the player to become signed in afterwards.
TEST_F(NetworkTest, AStoppedLoginThatSucceedsLateStillSignsInButCallsNobody)
{
    bool called = false;
    Network::getInstance()->quickLogin([&](bool) { called = true; }, 2);
    Network::getInstance()->stopQuickLogin();
    // With the callback dropped, the login status is what shows that the answer has arrived.
    ASSERT_TRUE(stepUntil([&] { return Manager::getLoginStatus() == LoginStatus::QUICK; }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(called);
    EXPECT_EQ(Manager::getMyPlayerInfo().id, "1");
}

TEST_F(NetworkTest, ASupersededAnswerNeitherEndsNorRetriesTheCallThatReplacedIt)
{
    const std::string id = signInAsGuest();
    // The first upload names an unknown player and is answered late, with a refusal.
    PlayerInfo stranger;
    stranger.id = "999";
    Manager::setMyPlayerInfo(stranger);
    // A hold catches one request: the first upload is parked as "old", and the hold set later
    // parks the second as "new".
    hold("/user", "old");
    std::vector<std::string> heard;
    Network::getInstance()->uploadMyInfo([&](bool ok) { heard.push_back(ok ? "old ok" : "old failed"); }, 2);
    // The first upload must have reached the server before the next hold is set, or the two names
    // could end up on the wrong requests.
    ASSERT_TRUE(waitUntilHeld(1));
    Network::getInstance()->stopUploadMyInfo();
    PlayerInfo me;
    me.id = id;
    me.coin = 77;
    // Puts back the player known to the server, so the second upload can succeed where the first
    // is refused.
    Manager::setMyPlayerInfo(me);
    hold("/user", "new");
    Network::getInstance()->uploadMyInfo([&](bool ok) { heard.push_back(ok ? "new ok" : "new failed"); }, 2);
    ASSERT_TRUE(waitUntilHeld(2));
    // The old refusal comes while the new upload is still on its way.
    release("old");
    // Two requests were open. A count of 1 means that the client has the old refusal while the new
    // one is still held.
    ASSERT_TRUE(stepUntil([] { return engine::HttpClient::getInstance()->unansweredCount() == 1; }));
    // The answer's follow-up passes through the main thread queue. Until that is empty, a silent
    // callback would prove nothing.
    ASSERT_TRUE(stepUntil([] { return engine::MainThreadQueue::instance().pendingCount() == 0; }));
    EXPECT_TRUE(heard.empty());
    release("new");
    ASSERT_TRUE(stepUntil([&] { return !heard.empty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(heard, std::vector<std::string>{"new ok"});
    EXPECT_EQ(logCount(), 2u); // the old refusal was not retried with the new budget
}

// A player upload requested while one is pending is not lost: the record goes out again once the
// first is answered, with the newer values.
TEST_F(NetworkTest, APlayerChangeWhilePendingIsSentAfterwards)
{
    const std::string id = signInAsGuest();
    PlayerInfo me = Manager::getMyPlayerInfo();
    me.coin = 100;
    Manager::setMyPlayerInfo(me);
    std::vector<bool> heard;
    // The second call comes before any frame, so the first is still on its way.
    Network::getInstance()->uploadMyInfo([&](bool ok) { heard.push_back(ok); }, 2);
    me.coin = 250;
    Manager::setMyPlayerInfo(me);
    Network::getInstance()->uploadMyInfo([&](bool ok) { heard.push_back(ok); }, 2);
    ASSERT_TRUE(stepUntil([&] { return !heard.empty(); }));
    ASSERT_TRUE(settle());
    // Two calls give one report, although two requests are sent.
    EXPECT_EQ(heard, std::vector<bool>{true});
    const json log = requestLog();
    ASSERT_EQ(log.size(), 2u);
    // The body is logged as text and must be parsed. The first request kept the 100 coins of its
    // own moment, although the player had 250 before it was answered.
    EXPECT_EQ(json::parse(log[0]["body"].get<std::string>())["coin"], 100);
    EXPECT_EQ(json::parse(log[1]["body"].get<std::string>())["coin"], 250);
}

TEST_F(NetworkTest, RankingsFollowTheNewestRequestWhicheverAnswerComesFirst)
{
    signInAsGuest();
    // Runs both orders, as a fix for one could break the other: the older answer last, when it
    // could overwrite the newer, and first, when it could be taken for it.
    for (const bool olderSlow : {true, false}) {
        control("DELETE", "/__control/log");
        // Both answers are held, then the older one comes last or first.
        hold("/rank/award", "older");
        hold("/rank/speed", "newer");
        std::vector<std::string> heard;
        Network* network = Network::getInstance();
        network->getRank(
            0, 10, RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR,
            [&](bool, std::vector<PlayerInfo>) { heard.push_back("award"); }, 2);
        ASSERT_TRUE(waitUntilHeld(1)); // the log lists them in this order
        network->getRank(
            0, 10, RankAreaType::GLOBAL, RankSongType::SPEED,
            [&](bool ok, std::vector<PlayerInfo> list) {
                // Success alone is not enough here; the list must also hold players, so an empty
                // page would be recorded as a failure.
                heard.push_back(ok && !list.empty() ? "speed" : "speed failed");
            },
            2);
        ASSERT_TRUE(waitUntilHeld(2));
        release(olderSlow ? "newer" : "older");
        // Waits until the client has the first released answer, so that the second cannot overtake
        // it.
        ASSERT_TRUE(stepUntil([] { return engine::HttpClient::getInstance()->unansweredCount() == 1; }));
        release(olderSlow ? "older" : "newer");
        ASSERT_TRUE(settle());
        EXPECT_EQ(heard, std::vector<std::string>{"speed"}) << (olderSlow ? "older slow" : "newer slow");
        // Shows how the arguments map: CROWN_AND_STAR goes to /rank/award and SPEED to
        // /rank/speed, 0 and 10 become skip and limit, and GLOBAL gives is_fan=0.
        EXPECT_EQ(targets(),
                  (std::vector<std::string>{"GET /rank/award?user_id=1&skip=0&limit=10&is_fan=0",
                                            "GET /rank/speed?user_id=1&skip=0&limit=10&is_fan=0"}));
    }
}

// A call for the page already on its way is not sent again; its callback takes the place of the
// first. A call for another ranking is sent at once, as the test above shows.
TEST_F(NetworkTest, TheSameRankingWhilePendingOnlyReplacesTheCallbackAndAStopSilencesIt)
{
    signInAsGuest();
    Network* network = Network::getInstance();
    std::vector<std::string> heard;
    network->getRank(
        10, 10, RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR,
        [&](bool, std::vector<PlayerInfo>) { heard.push_back("first"); }, 2);
    network->getRank(
        10, 10, RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR,
        [&](bool ok, std::vector<PlayerInfo>) { heard.push_back(ok ? "second" : "failed"); }, 2);
    ASSERT_TRUE(stepUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
    EXPECT_EQ(logCount(), 1u);

    // The same page asked again after the answer is sent again; a stop drops it.
    network->getRank(
        10, 10, RankAreaType::GLOBAL, RankSongType::CROWN_AND_STAR,
        [&](bool, std::vector<PlayerInfo>) { heard.push_back("stopped"); }, 2);
    network->stopGetRank();
    ASSERT_TRUE(settle());
    // One request from the shared pair and one from the stopped call, which still reached the
    // server.
    EXPECT_EQ(logCount(), 2u);
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
}

// Scores are told apart by value. A repeat of a pending score is ignored together with its
// callback, unlike rankings, where the newer callback wins. A different score is sent beside the
// pending one.
TEST_F(NetworkTest, SongScoresAreNeitherSentTwiceNorDropped)
{
    signInAsGuest();
    hold("/song/record", "500");
    std::vector<std::string> heard;
    Network* network = Network::getInstance();
    network->uploadSongRecord(
        500, [&](bool ok) { heard.push_back(ok ? "500" : "500 failed"); }, 2);
    network->uploadSongRecord(
        500, [&](bool) { heard.push_back("duplicate"); }, 2);
    ASSERT_TRUE(waitUntilHeld(1)); // 500 is held
    network->uploadSongRecord(
        640, [&](bool ok) { heard.push_back(ok ? "640" : "640 failed"); }, 2);
    EXPECT_TRUE(network->isUploadingSongRecord());
    // 640 is answered first because the hold caught 500 alone, so one pending score does not block
    // another.
    ASSERT_TRUE(stepUntil([&] { return heard.size() == 1; }));
    release("500");
    ASSERT_TRUE(stepUntil([&] { return heard.size() == 2; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(heard, (std::vector<std::string>{"640", "500"}));
    // Three calls, two requests: the repeated 500 was not sent.
    EXPECT_EQ(logCount(), 2u);
    EXPECT_FALSE(network->isUploadingSongRecord());

    // A stop drops every callback; the requests already sent still arrive.
    network->uploadSongRecord(
        700, [&](bool) { heard.push_back("stopped"); }, 2);
    network->stopUploadSongRecord();
    ASSERT_TRUE(settle());
    EXPECT_EQ(heard.size(), 2u);
    // The stopped 700 is the third request. Its result is heard by nobody, so heard stays at two.
    EXPECT_EQ(logCount(), 3u);
}

// The song belongs to the moment of the call. A retry that read the current scene again would book
// the score under song 8.
TEST_F(NetworkTest, ARetriedSongScoreKeepsTheSongItWasMadeIn)
{
    signInAsGuest();
    Manager::goGameScene(5); // no scenes are registered here: only the song changes
    // Fails one send, and the budget of 1 allows one retry, which gives the two requests compared
    // below.
    fault("kind=status&status=500");
    bool done = false;
    Network::getInstance()->uploadSongRecord(
        900, [&](bool) { done = true; }, 1);
    Manager::goGameScene(8); // the next game starts before the failure comes back
    ASSERT_TRUE(stepUntil([&] { return done; }));
    const json log = requestLog();
    ASSERT_EQ(log.size(), 2u);
    for (const json& entry : log) {
        // The id is sent as a string, so the comparison is with "5" and not with the number.
        EXPECT_EQ(json::parse(entry["body"].get<std::string>())["song_id"], "5") << entry.dump();
    }
}

TEST_F(NetworkTest, ADamagedStoredNameIsSentWithoutThrowing)
{
    prepareEveryOperation();
    // The bytes ff and fe cannot occur in UTF-8, and the JSON library throws on such text by
    // default when writing it out. The trailing "a" is a separate string because it would
    // otherwise be read as part of the hex escape.
    Manager::setLoginFacebook(
        FacebookInfo{"1001", std::string("Ad\xff\xfe") + "a", "https://graph.example/1001/picture"});
    bool answered = false;
    Network::getInstance()->thirdLogin([&](bool) { answered = true; }, 0, false);
    ASSERT_TRUE(stepUntil([&] { return answered; }));
    bool sent = false;
    // Checks just that the request left. Whether the server accepted the login does not matter
    // here, so the callback ignores its result.
    for (const json& entry : requestLog()) {
        sent = sent || entry["target"].get<std::string>() == "/third";
    }
    EXPECT_TRUE(sent) << "the bad bytes went out replaced, not as an exception";
}

// Differs from the player upload: the second call neither replaces the callback nor is sent later,
// so version "2" does not reach the server.
TEST_F(NetworkTest, AFriendsUploadWhileBusyIsIgnored)
{
    signInAsGuest();
    std::vector<std::string> heard;
    // The second call comes before any frame, so the first is still on its way.
    Network::getInstance()->uploadUserVersion(
        "1", {}, [&](bool ok) { heard.push_back(ok ? "first" : "x"); }, 2);
    Network::getInstance()->uploadUserVersion(
        "2", {}, [&](bool) { heard.push_back("second"); }, 2);
    ASSERT_TRUE(stepUntil([&] { return !heard.empty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    EXPECT_EQ(logCount(), 1u);
}

TEST_F(NetworkTest, CoinAndLevelChangesUploadThePlayerRecord)
{
    signInAsGuest();
    // No upload is asked for here; the setter itself must start it, as must setPlayerLevel further
    // down.
    Manager::setCoinNumber(350);
    EXPECT_EQ(Manager::getCoinNumber(), 350);
    EXPECT_EQ(Manager::getMyPlayerInfo().coin, 350);
    ASSERT_TRUE(settle());
    json log = requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["method"], "PUT");
    EXPECT_EQ(log[0]["path"], "/user");
    EXPECT_EQ(json::parse(log[0]["body"].get<std::string>())["coin"], 350);

    Manager::setPlayerLevel(6);
    EXPECT_EQ(Manager::getPlayerLevel(), 6);
    // The log is not cleared in between, so the level upload is the second entry, at index 1.
    ASSERT_TRUE(stepUntil([&] { return logCount() == 2; }));
    log = requestLog();
    EXPECT_EQ(json::parse(log[1]["body"].get<std::string>())["level"], 6);
}

} // namespace
} // namespace integration
