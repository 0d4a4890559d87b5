// The misbehaviours tests can order, and the request log they read.
#include "integration/scoreserver/ScoreServerFixture.h"

#include <chrono>
#include <functional>
#include <thread>

namespace integration {
namespace {

using nlohmann::json;

// Orders faults through the server's control routes, sends ordinary requests and checks both the
// answers and the log. Faults wait in a queue, and a request takes the first one that applies to
// its path; a count makes one order serve several requests. Holds and delays keep an answer back,
// so those tests send from threads or with short time-outs. Control requests stay out of the log,
// which lets a test order and read without changing what it counts.
struct Misbehaviour {
    // Goes behind "fault?" in the control address, and names the case in a failure message.
    const char* query;
    // Posted with the order; for kind=body it is the answer to give, byte for byte.
    std::string body;
    std::function<void(const HttpAnswer&)> check;
};

TEST_F(ScoreServerTest, EachMisbehaviourAnswersTheNextRequestOnlyThenServiceResumes)
{
    // 100000 nested arrays, 200000 bytes in all. The check compares the text and never parses it,
    // since only the transfer matters.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<Misbehaviour> cases = {
        {"kind=code&code=503", "",
         [](const HttpAnswer& a) {
             // A code fault keeps HTTP status 200 and changes only the code in the head, whereas a
             // status fault changes both.
             EXPECT_EQ(a.status, 200);
             EXPECT_EQ(a.headCode(), 503);
         }},
        {"kind=code", "", [](const HttpAnswer& a) { EXPECT_EQ(a.headCode(), 500); }},
        {"kind=status&status=502", "",
         [](const HttpAnswer& a) {
             EXPECT_EQ(a.status, 502);
             EXPECT_EQ(a.headCode(), 502);
         }},
        {"kind=not_json", "",
         [](const HttpAnswer& a) {
             EXPECT_EQ(a.status, 200);
             EXPECT_FALSE(a.body.empty());
             // json() reports unreadable text as a discarded value, so the check needs no
             // exception handling.
             EXPECT_TRUE(a.json().is_discarded());
         }},
        {"kind=empty", "",
         [](const HttpAnswer& a) {
             EXPECT_EQ(a.status, 200);
             EXPECT_EQ(a.body, "");
         }},
        {"kind=body", R"({"head":{"code":"200"}})",
         [](const HttpAnswer& a) {
             EXPECT_EQ(a.status, 200);
             EXPECT_EQ(a.body, R"({"head":{"code":"200"}})");
         }},
        {"kind=body&status=404", "{\"head\":{\"code\":200},\"data\":{\"user\":{\"user_name\":\"\xc3\x28\"}}}",
         [](const HttpAnswer& a) {
             // The bytes c3 28 are not valid UTF-8, because c3 must be followed by a byte from 80
             // to bf. They must arrive unchanged, so the server may not re-encode the body.
             EXPECT_EQ(a.status, 404);
             EXPECT_EQ(a.body, "{\"head\":{\"code\":200},\"data\":{\"user\":{\"user_name\":\"\xc3\x28\"}}}");
         }},
        {"kind=body", deep, [&deep](const HttpAnswer& a) { EXPECT_EQ(a.body, deep); }},
        {"kind=close", "", [](const HttpAnswer& a) { EXPECT_FALSE(a.transferred); }},
    };
    const std::string id = quickLoginId("device-1");
    for (const Misbehaviour& c : cases) {
        SCOPED_TRACE(c.query);
        ASSERT_EQ(control("POST", std::string("/__control/fault?") + c.query, c.body).headCode(), 200);
        c.check(rank("rank/award", id, 0, 10, 0));
        // The same request again: the fault was used up by the first one, so this one gets real
        // data.
        const auto next = rank("rank/award", id, 0, 10, 0);
        EXPECT_EQ(next.headCode(), 200);
        EXPECT_EQ(next.json()["data"].size(), 2u);
    }
}

TEST_F(ScoreServerTest, MisbehavioursQueueInOrderWithCountsAndAreNotApplied)
{
    const std::string id = quickLoginId("device-1");
    ASSERT_EQ(control("POST", "/__control/fault?kind=code&code=500&count=2").headCode(), 200);
    ASSERT_EQ(control("POST", "/__control/fault?kind=empty").headCode(), 200);

    EXPECT_EQ(uploadSongRecord(id, 1, 100).headCode(), 500);
    EXPECT_EQ(uploadSongRecord(id, 1, 200).headCode(), 500);
    EXPECT_EQ(uploadSongRecord(id, 1, 300).body, "");
    // The accepted score is the lowest of the four, so a store that kept the best would show 300
    // here had it taken in a refused one.
    EXPECT_EQ(uploadSongRecord(id, 1, 50).headCode(), 200);
    // The refused uploads did not reach the store.
    EXPECT_EQ(rank("song/record", id, 0, 10, 0, 1).json()["data"][0]["point"], 50);

    // Dropping the queue lets every request through again.
    ASSERT_EQ(control("POST", "/__control/fault?kind=not_json&count=5").headCode(), 200);
    ASSERT_EQ(control("DELETE", "/__control/fault").headCode(), 200);
    EXPECT_EQ(uploadSongRecord(id, 1, 60).headCode(), 200);
}

TEST_F(ScoreServerTest, TheLogHoldsEveryRequestAsSentAndCountsRetries)
{
    const std::string id = quickLoginId("device-1");
    // The login above is logged too and would shift the indexes used below.
    ASSERT_EQ(control("DELETE", "/__control/log").headCode(), 200);
    EXPECT_EQ(requestLog().size(), 0u);

    // A client with a retry budget of 2 against a failing server: three sends, all logged.
    ASSERT_EQ(control("POST", "/__control/fault?kind=status&status=500&count=3").headCode(), 200);
    int sends = 0;
    // Budgets 2, 1 and 0 give three sends, as many as the fault's count, so the break is never
    // reached here.
    for (int budget = 2; budget >= 0; --budget) {
        ++sends;
        if (uploadSongRecord(id, 7, 900).headCode() == 200) {
            break;
        }
    }
    const std::string target = "/rank/speed?user_id=" + id + "&skip=0&limit=10&is_fan=0";
    send("GET", target);

    // Three uploads and one ranking make four entries. The size is asserted because the loop reads
    // log[i + 1], up to log[3].
    const json log = requestLog();
    ASSERT_EQ(log.size(), 4u) << log;
    EXPECT_EQ(sends, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i]["method"], "POST");
        EXPECT_EQ(log[i]["path"], "/song/record");
        // The numbers are sent as strings and the keys stand in alphabetical order, since the body
        // is compared as text.
        EXPECT_EQ(log[i]["body"], R"({"point":"900","song_id":"7","user_id":")" + id + "\"}");
        EXPECT_EQ(log[i]["fault"], "status");
        EXPECT_EQ(log[i]["seq"].get<int>() + 1, log[i + 1]["seq"].get<int>());
    }
    EXPECT_EQ(log[3]["method"], "GET");
    EXPECT_EQ(log[3]["target"], target);
    EXPECT_EQ(log[3]["fault"], "");
    bool sawType = false;
    for (const auto& header : log[3]["headers"]) {
        if (header[0] == "Content-Type") {
            sawType = true;
            EXPECT_EQ(header[1], kJsonType);
        }
        EXPECT_NE(header[0], "REMOTE_ADDR");
    }
    EXPECT_TRUE(sawType);
    // Control requests are not logged.
    EXPECT_EQ(requestLog().size(), 4u);
}

TEST_F(ScoreServerTest, ADelayedAnswerOutlastsTheClientsTimeOutButIsStillLoggedAndApplied)
{
    const std::string id = quickLoginId("device-1");
    // The delay of 1500 ms is well past the client's limit of 200 ms, so the client gives up
    // first.
    ASSERT_EQ(control("POST", "/__control/fault?kind=delay&delay_ms=1500").headCode(), 200);
    const auto late =
        send("POST", "/song/record", json({{"point", "10"}, {"song_id", "3"}, {"user_id", id}}).dump(),
             std::string(kJsonType), std::chrono::milliseconds(200));
    EXPECT_FALSE(late.transferred);
    EXPECT_EQ(requestLog().back()["fault"], "delay");

    // A patient client gets the normal answer after the delay.
    ASSERT_EQ(control("POST", "/__control/fault?kind=delay&delay_ms=300").headCode(), 200);
    EXPECT_EQ(uploadSongRecord(id, 3, 20).headCode(), 200);
    EXPECT_EQ(rank("song/record", id, 0, 10, 0, 3).json()["data"][0]["point"], 20);
}

// A held request waits for the test, not for a clock: other requests pass it, and it
// answers normally once released, whether the release came before or after it arrived.
TEST_F(ScoreServerTest, AHeldRequestWaitsForItsReleaseWhileOthersPass)
{
    const std::string id = quickLoginId("device-1");
    ASSERT_EQ(control("POST", "/__control/fault?kind=hold&path=/song/record&name=song").headCode(), 200);
    // Written by the thread and read only after join, so no lock is needed.
    HttpAnswer held;
    std::thread waiting([&] {
        held = send("POST", "/song/record", json({{"point", "10"}, {"song_id", "3"}, {"user_id", id}}).dump(),
                    std::string(kJsonType), std::chrono::seconds(60));
    });
    // Without this wait the requests below could overtake the held one, and the test would prove
    // nothing about passing it.
    ASSERT_TRUE(waitUntilHeld(1));
    // Not held up behind it, and the path-bound hold is not taken by other paths.
    EXPECT_EQ(rank("rank/award", id, 0, 10, 0).headCode(), 200);
    EXPECT_EQ(requestLog().back()["fault"], "");
    // A name that nobody holds is accepted and lets nothing go.
    EXPECT_EQ(control("POST", "/__control/release?name=other").headCode(), 200);
    EXPECT_EQ(heldRequests(), 1) << "a release names its hold";
    EXPECT_EQ(rank("song/record", id, 0, 10, 0, 3).json()["data"].size(), 1u) << "not stored while held";

    EXPECT_EQ(control("POST", "/__control/release?name=song").headCode(), 200);
    waiting.join();
    EXPECT_EQ(held.headCode(), 200);
    EXPECT_EQ(heldRequests(), 0);
    EXPECT_EQ(rank("song/record", id, 0, 10, 0, 3).json()["data"][0]["point"], 10);

    // Released before it arrives: it goes straight through.
    ASSERT_EQ(control("POST", "/__control/fault?kind=hold").headCode(), 200);
    ASSERT_EQ(control("POST", "/__control/release").headCode(), 200);
    EXPECT_EQ(uploadSongRecord(id, 3, 30).headCode(), 200);
    // The hold was still taken by this request, although it didn't have to wait.
    EXPECT_EQ(requestLog().back()["fault"], "hold");
    // A release does not carry over to a hold queued after it.
    ASSERT_EQ(control("POST", "/__control/fault?kind=hold").headCode(), 200);
    // The client leaves after 300 ms, but the server goes on holding the request, so the count
    // stays 1 until the release.
    EXPECT_FALSE(send("POST", "/song/record",
                      json({{"point", "40"}, {"song_id", "3"}, {"user_id", id}}).dump(),
                      std::string(kJsonType), std::chrono::milliseconds(300))
                     .transferred);
    EXPECT_EQ(heldRequests(), 1);
    ASSERT_EQ(control("POST", "/__control/release").headCode(), 200);
    EXPECT_TRUE(waitUntilHeld(0));
}

TEST_F(ScoreServerTest, APathBoundMisbehaviourWaitsInTheQueueForItsPath)
{
    const std::string id = quickLoginId("device-1");
    ASSERT_EQ(control("POST", "/__control/fault?kind=code&code=503&path=/song/record").headCode(), 200);
    ASSERT_EQ(control("POST", "/__control/fault?kind=empty").headCode(), 200);
    EXPECT_EQ(rank("rank/award", id, 0, 10, 0).body, "") << "the first that applies";
    // The ranking took the unbound fault from behind the bound one, which stays queued: this
    // request finds nothing that applies, and the first upload then gets 503.
    EXPECT_EQ(rank("rank/award", id, 0, 10, 0).headCode(), 200);
    EXPECT_EQ(uploadSongRecord(id, 1, 100).headCode(), 503);
    EXPECT_EQ(uploadSongRecord(id, 1, 100).headCode(), 200);
}

TEST_F(ScoreServerTest, StoppingDoesNotWaitForADelayedOrHeldAnswer)
{
    const std::string id = quickLoginId("device-1");
    // Neither fault names a path, so either thread may take either one; the test needs only that
    // both are taken.
    ASSERT_EQ(control("POST", "/__control/fault?kind=delay&delay_ms=60000").headCode(), 200);
    ASSERT_EQ(control("POST", "/__control/fault?kind=hold").headCode(), 200);
    std::thread delayed([this, id] { rank("rank/award", id, 0, 10, 0); });
    std::thread held([this, id] { rank("rank/speed", id, 0, 10, 0); });
    ASSERT_TRUE(waitUntilHeld(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The login and the two rankings make three entries. Together with the held count this shows
    // that both requests are at the server before it stops.
    while (requestLog().size() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(requestLog().size(), 3u);
    // Had it waited, the stop would have had to kill it.
    EXPECT_EQ(stopServer(), std::optional<int>(0));
    // Joined after the stop, which ends both requests; joined before it, the held one would have
    // nobody to release it.
    delayed.join();
    held.join();
}

TEST_F(ScoreServerTest, MalformedControlsAreRefused)
{
    // Each target breaks one rule: a kind must be given and known, a count is at least 1, a status
    // has three digits, a delay is a number, no argument comes twice, a path starts with a slash,
    // and a name doesn't go with kind=code.
    const char* const targets[] = {
        "/__control/fault",
        "/__control/fault?kind=explode",
        "/__control/fault?kind=code&count=0",
        "/__control/fault?kind=status&status=99",
        "/__control/fault?kind=delay&delay_ms=abc",
        "/__control/fault?kind=code&count=1&count=2",
        "/__control/fault?kind=code&path=song",
        "/__control/fault?kind=code&name=a",
        "/__control/release?name=a&name=b",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        EXPECT_EQ(control("POST", target).headCode(), 400);
    }
    // An unknown control gets 404, while a known one with bad arguments gets 400.
    EXPECT_EQ(control("POST", "/__control/nothing").headCode(), 404);
    // None of them queued anything.
    EXPECT_EQ(quickLogin("device-1").headCode(), 200);
}

} // namespace
} // namespace integration
