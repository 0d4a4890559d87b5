// The six operations against the reply shapes the game's decoder reads.
#include "integration/scoreserver/ScoreServerFixture.h"

#include <thread>

namespace integration {
namespace {

using nlohmann::json;

// The room_id appears only here; ranking entries have point and rank instead. The arrays carry no
// end marker, so their bounds are passed along with them.
const char* const kPlayerMembers[] = {"avatar", "coin", "country", "crown",   "level",    "room_id",
                                      "speed",  "star", "summary", "user_id", "user_name"};
const char* const kRankMembers[] = {"avatar", "coin",  "country", "crown",   "level",   "point",
                                    "rank",   "speed", "star",    "summary", "user_id", "user_name"};

bool isTextMember(const std::string& key)
{
    // A key not listed here is expected to be a number, so a new text member must be added to this
    // list as well as to the member arrays.
    return key == "avatar" || key == "country" || key == "summary" || key == "user_id" || key == "user_name";
}

// Exactly these members, texts as JSON strings and every other member a JSON number, as the
// game's decoder reads them (a member of another kind would fall back to its default).
void expectMembers(const json& object, const char* const* begin, const char* const* end)
{
    // The fatal checks leave only this helper; the calling test goes on with its own expectations.
    ASSERT_TRUE(object.is_object()) << object;
    // Together with the presence checks below this rules out extra members: 11 distinct names
    // found in an object of size 11 leave no room for a twelfth.
    EXPECT_EQ(object.size(), static_cast<std::size_t>(end - begin)) << object;
    for (auto it = begin; it != end; ++it) {
        ASSERT_TRUE(object.contains(*it)) << *it << " missing in " << object;
        if (isTextMember(*it)) {
            EXPECT_TRUE(object[*it].is_string()) << *it;
        } else {
            EXPECT_TRUE(object[*it].is_number()) << *it;
        }
    }
}

TEST_F(ScoreServerTest, QuickLoginCreatesAGuestOncePerDeviceAndNamesTheBattleServer)
{
    const auto first = quickLogin("device-1", "user122701a", "GB");
    ASSERT_EQ(first.status, 200);
    const json reply = first.json();
    // Comparing the whole object also fails on an extra member next to the code.
    EXPECT_EQ(reply["head"], json({{"code", 200}}));
    // Refers into reply, which therefore has to stay a named variable for as long as user is read.
    const json& user = reply["data"]["user"];
    expectMembers(user, std::begin(kPlayerMembers), std::end(kPlayerMembers));
    EXPECT_EQ(user["user_name"], "user122701a");
    EXPECT_EQ(user["avatar"], "0");
    EXPECT_EQ(user["country"], "GB");
    EXPECT_EQ(user["level"], 1);
    EXPECT_EQ(user["coin"], 200) << "a new installation's coins";
    EXPECT_EQ(reply["data"]["connector"], json({{"host", "127.0.0.1"}, {"port", 3014}}));

    // The client makes a fresh guest name on every call; the device keeps its player and name.
    const json again = quickLogin("device-1", "user122799z", "CN").json();
    // The second login differs in name and country: the id and the stored name stay, while the
    // country follows the latest login.
    EXPECT_EQ(again["data"]["user"]["user_id"], user["user_id"]);
    EXPECT_EQ(again["data"]["user"]["user_name"], "user122701a");
    EXPECT_EQ(again["data"]["user"]["country"], "CN");

    // Uses the same default guest name as device-1, so only the device id can tell the two players
    // apart.
    const json other = quickLogin("device-2").json();
    EXPECT_NE(other["data"]["user"]["user_id"], user["user_id"]);
}

TEST_F(ScoreServerTest, LoginWithoutABattleServerNamesNone)
{
    // The server from SetUp was given a battle address, so it has to end before another can run in
    // its place on the same database.
    stopServer();
    std::vector<std::string> args{"--port", "0", "--db", database_};
    // Started directly, because startServer always passes --battle. TearDown then stops this
    // process like the usual one.
    ASSERT_TRUE(server_.start(scoreServerBinary(), args));
    const json reply = quickLogin("device-1").json();
    EXPECT_EQ(reply["head"]["code"], 200);
    EXPECT_TRUE(reply["data"]["user"].is_object());
    EXPECT_FALSE(reply["data"].contains("connector"));
}

TEST_F(ScoreServerTest, PlayerUploadIsWhatTheNextLoginReturns)
{
    const std::string id = quickLoginId("device-1");
    // The nearest float to 12345.678 is 12345.677734375. Sending that value as a double and
    // comparing it exactly below shows that no digits are lost on the way through the database and
    // the JSON text.
    json record = playerRecord(id, 4, 9, static_cast<double>(12345.678f));
    record["user_name"] = "Ann";
    // The quote and the SQL text must come back unchanged, which they do only if the summary is
    // stored as data and never becomes part of a statement.
    record["summary"] = "x'); DROP TABLE players;--";
    const auto upload = uploadPlayer(record);
    EXPECT_EQ(upload.status, 200);
    // The reply is compared as raw text, so blanks or further members would fail too.
    EXPECT_EQ(upload.body, R"({"head":{"code":200}})");

    const json user = quickLogin("device-1").json()["data"]["user"];
    EXPECT_EQ(user["user_name"], "Ann");
    EXPECT_EQ(user["summary"], "x'); DROP TABLE players;--");
    EXPECT_EQ(user["crown"], 4);
    EXPECT_EQ(user["star"], 9);
    EXPECT_EQ(user["coin"], 250);
    EXPECT_EQ(user["level"], 3);
    EXPECT_EQ(user["avatar"], "2");
    EXPECT_EQ(user["speed"].get<double>(), static_cast<double>(12345.678f));
}

TEST_F(ScoreServerTest, SocialLoginTurnsTheGuestIntoTheSocialPlayerAndFindsItAgain)
{
    const std::string guest = quickLoginId("device-1");
    // Uploaded before the social login, so that the crown count of 2 can prove that the guest's
    // record was kept and not created anew.
    ASSERT_EQ(uploadPlayer(playerRecord(guest, 2, 5)).status, 200);

    const json first = socialLogin("fb-100", "Ann Social", guest).json();
    EXPECT_EQ(first["head"]["code"], 200);
    const json& user = first["data"]["user"];
    expectMembers(user, std::begin(kPlayerMembers), std::end(kPlayerMembers));
    // The id and the crowns stay the guest's, while the name and avatar are replaced by those of
    // the account.
    EXPECT_EQ(user["user_id"], guest) << "the guest's progress carries over";
    EXPECT_EQ(user["crown"], 2);
    EXPECT_EQ(user["user_name"], "Ann Social");
    EXPECT_EQ(user["avatar"], "https://graph.example/1/picture");
    EXPECT_EQ(first["data"]["connector"]["port"], 3014);

    // Another device (no player id yet this run) signing in with the same account gets the same player.
    EXPECT_EQ(socialLogin("fb-100", "Ann Social", "").json()["data"]["user"]["user_id"], guest);
    // A new account without a guest gets a player of its own.
    const json fresh = socialLogin("fb-200", "Bob", "").json();
    // An empty visitor id names no guest, so there is nothing to carry over and a new id has to
    // appear.
    EXPECT_NE(fresh["data"]["user"]["user_id"], guest);
    // A guest already tied to an account is not taken over by another account.
    const json third = socialLogin("fb-300", "Cy", guest).json();
    // Depends on the first login above, which tied this guest to fb-100.
    EXPECT_NE(third["data"]["user"]["user_id"], guest);
}

TEST_F(ScoreServerTest, RankingsListThePageThenTheAskersOwnEntry)
{
    std::vector<std::string> ids;
    // Read by index with stars: players 1 and 2 tie on 5 crowns, and 7 stars against 2 put player
    // 2 first. Player 0 has the most stars but only 1 crown, so ordering by stars alone would
    // fail.
    const int crowns[] = {1, 5, 5, 0};
    const int stars[] = {9, 2, 7, 3};
    for (int i = 0; i < 4; ++i) {
        ids.push_back(quickLoginId("device-" + std::to_string(i)));
        ASSERT_EQ(uploadPlayer(playerRecord(ids.back(), crowns[i], stars[i])).status, 200);
    }
    // Crowns first, then stars.
    const json page = rank("rank/award", ids[3], 0, 10, 0).json();
    EXPECT_EQ(page["head"]["code"], 200);
    const json& list = page["data"];
    // Four ranked players plus the asker's own entry, which is appended even though the page
    // already holds it.
    ASSERT_EQ(list.size(), 5u);
    const std::string order[] = {ids[2], ids[1], ids[0], ids[3]};
    for (int i = 0; i < 4; ++i) {
        expectMembers(list[i], std::begin(kRankMembers), std::end(kRankMembers));
        EXPECT_EQ(list[i]["user_id"], order[i]);
        // Ranks count from 1, while skip counts from 0.
        EXPECT_EQ(list[i]["rank"], i + 1);
    }
    EXPECT_EQ(list[4]["user_id"], ids[3]);
    EXPECT_EQ(list[4]["rank"], 4);

    // A later page that does not hold the asker still ends with the asker's entry and rank.
    const json second = rank("rank/award", ids[2], 1, 2, 0).json()["data"];
    // Skip 1 and limit 2 give places 2 and 3, and the own entry comes on top of the limit.
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0]["user_id"], ids[1]);
    EXPECT_EQ(second[0]["rank"], 2);
    EXPECT_EQ(second[1]["user_id"], ids[0]);
    EXPECT_EQ(second[2]["user_id"], ids[2]);
    // The asker's rank is the place in the whole ranking, not in the page.
    EXPECT_EQ(second[2]["rank"], 1);

    // Past the end only the own entry comes back.
    EXPECT_EQ(rank("rank/award", ids[0], 10, 10, 0).json()["data"].size(), 1u);
}

TEST_F(ScoreServerTest, SpeedRankingHoldsOnlyPlayersWithASpeed)
{
    const std::string fast = quickLoginId("device-1");
    const std::string slow = quickLoginId("device-2");
    // Never uploads a record, so this player still has no speed when the ranking is read.
    const std::string none = quickLoginId("device-3");
    ASSERT_EQ(uploadPlayer(playerRecord(fast, 0, 0, 15000.5)).status, 200);
    ASSERT_EQ(uploadPlayer(playerRecord(slow, 0, 0, 9000.0)).status, 200);

    const json list = rank("rank/speed", none, 0, 10, 0).json()["data"];
    // Two ranked players and the asker's own entry, which is sent even though the asker has no
    // place.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["user_id"], fast);
    // 15000.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(list[0]["speed"], 15000.5);
    EXPECT_EQ(list[1]["user_id"], slow);
    EXPECT_EQ(list[2]["user_id"], none);
    EXPECT_EQ(list[2]["rank"], 0) << "not ranked without a speed";
}

TEST_F(ScoreServerTest, SongRankingKeepsEachPlayersBestScorePerSong)
{
    const std::string ann = quickLoginId("device-1");
    const std::string bob = quickLoginId("device-2");
    const auto first = uploadSongRecord(ann, 5, 700);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, R"({"head":{"code":200}})");
    ASSERT_EQ(uploadSongRecord(ann, 5, 300).status, 200); // a worse game keeps the best
    ASSERT_EQ(uploadSongRecord(bob, 5, 900).status, 200);
    // A score for another song, which must not show up in the ranking of song 5.
    ASSERT_EQ(uploadSongRecord(bob, 6, 50).status, 200);

    const json song5 = rank("song/record", ann, 0, 10, 0, 5).json()["data"];
    // Bob with 900, Ann with her best of 700, then Ann again as the asker. Had the later 300
    // replaced her best, both of her entries would show it.
    ASSERT_EQ(song5.size(), 3u);
    EXPECT_EQ(song5[0]["user_id"], bob);
    EXPECT_EQ(song5[0]["point"], 900);
    EXPECT_EQ(song5[1]["user_id"], ann);
    EXPECT_EQ(song5[1]["point"], 700);
    EXPECT_EQ(song5[2]["user_id"], ann);
    EXPECT_EQ(song5[2]["rank"], 2);
    EXPECT_EQ(song5[2]["point"], 700);

    const json song6 = rank("song/record", ann, 0, 10, 0, 6).json()["data"];
    // Ann has no score for song 6, so the list is Bob's entry and her own, with rank 0 and 0
    // points standing for not ranked.
    ASSERT_EQ(song6.size(), 2u);
    EXPECT_EQ(song6[1]["user_id"], ann);
    EXPECT_EQ(song6[1]["rank"], 0);
    EXPECT_EQ(song6[1]["point"], 0);
}

TEST_F(ScoreServerTest, FriendsRankingHoldsTheAskerAndTheUploadedFriends)
{
    // The json value converts to std::string and throws if it is not a string, so a failed login
    // ends the test here instead of passing on an empty id.
    const std::string me = socialLogin("fb-me", "Me", "").json()["data"]["user"]["user_id"];
    const std::string friendId = socialLogin("fb-friend", "Friend", "").json()["data"]["user"]["user_id"];
    const std::string stranger = socialLogin("fb-stranger", "Stranger", "").json()["data"]["user"]["user_id"];
    // The stranger gets the most crowns, so a ranking that failed to filter would put the stranger
    // first.
    ASSERT_EQ(uploadPlayer(playerRecord(stranger, 9, 9)).status, 200);
    ASSERT_EQ(uploadPlayer(playerRecord(friendId, 3, 0)).status, 200);

    // No player has signed in as fb-unknown. The upload is still accepted, and that friend simply
    // has no entry in the ranking.
    const auto upload = uploadFriends(me, {"fb-friend", "fb-unknown"});
    EXPECT_EQ(upload.status, 200);
    EXPECT_EQ(upload.body, R"({"head":{"code":200}})");
    const json list = rank("rank/award", me, 0, 10, 1).json()["data"];
    // The friend with 3 crowns, the asker with none, then the asker's own entry with rank 2.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["user_id"], friendId);
    EXPECT_EQ(list[1]["user_id"], me);
    EXPECT_EQ(list[2]["user_id"], me);
    EXPECT_EQ(list[2]["rank"], 2);

    // A new upload replaces the list; an empty one leaves the asker alone.
    ASSERT_EQ(uploadFriends(me, {}).status, 200);
    // The asker in the ranking and again as the own entry.
    EXPECT_EQ(rank("rank/award", me, 0, 10, 1).json()["data"].size(), 2u);
    // With is_fan 0 all three players are ranked whatever the friend list says, and the own entry
    // makes four.
    EXPECT_EQ(rank("rank/award", me, 0, 10, 0).json()["data"].size(), 4u);
}

TEST_F(ScoreServerTest, ConcurrentClientsAreAllServedAndStored)
{
    constexpr int kClients = 8;
    constexpr int kSongs = 10;
    // Sized before the threads start: each thread writes only the elements at its own index, so no
    // lock is needed and nothing is reallocated under them.
    std::vector<std::string> ids(kClients);
    std::vector<int> failures(kClients, 0);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // The index is captured by value, because the loop goes on changing c while the threads
        // run.
        clients.emplace_back([&, c] {
            ids[c] = quickLoginId("device-" + std::to_string(c));
            for (int song = 0; song < kSongs; ++song) {
                // Adds 1 for each call that did not succeed. A failed transfer has head code 0 and
                // is counted as well. The threads only count, and the expectations wait until they
                // are done.
                failures[c] += uploadSongRecord(ids[c], song, 100 * c + song).headCode() != 200;
                failures[c] += rank("song/record", ids[c], 0, 10, 0, song).headCode() != 200;
            }
        });
    }
    // Joining comes before reading ids and failures; it makes the threads' writes visible here and
    // keeps a thread from outliving the vectors it refers to.
    for (auto& client : clients) {
        client.join();
    }
    for (int c = 0; c < kClients; ++c) {
        EXPECT_EQ(failures[c], 0) << "client " << c;
    }
    // Song 9 is the last one each client uploads. The limit of 100 is the largest the server takes
    // and leaves room for all eight players.
    const json list = rank("song/record", ids[0], 0, 100, 0, 9).json()["data"];
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kClients + 1));
    // Client c scored 100 * c + 9 on this song, so client 7 leads with 709. The extra entry in the
    // size is the asker's own.
    EXPECT_EQ(list[0]["user_id"], ids[kClients - 1]);
    EXPECT_EQ(list[0]["point"], 100 * (kClients - 1) + 9);
}

// One request the server must refuse. The content type comes last with a default, so a row names
// it only when the header is the point of the case; std::nullopt sends no header at all.
struct Refusal {
    const char* what;
    const char* method;
    std::string target;
    std::string body;
    int code;
    std::optional<std::string> contentType = std::string(kJsonType);
};

TEST_F(ScoreServerTest, BadRequestsAreAnsweredWithTheFailureEnvelope)
{
    // A real player, so that a row using this id can be refused only for the one thing that is
    // wrong in it.
    const std::string id = quickLoginId("device-1");
    // A valid record for the rows about header and method, where the body must not be the reason
    // for the refusal.
    const std::string okRecord = playerRecord(id, 1, 1).dump();
    // Gives a valid record with one member replaced, possibly by a value of another type:
    // record("coin", "250") turns the number into text.
    auto record = [&](const char* key, json value) {
        json r = playerRecord(id, 1, 1);
        r[key] = std::move(value);
        return r.dump();
    };
    // Has neither skip, limit nor is_fan, so each row adds its own and can put a single one out of
    // range.
    const std::string rankBase = "/rank/award?user_id=" + id;
    // The codes fall into groups: 400 for a malformed body, query or value, 404 for a well-formed
    // request about an unknown player or route, 405 for a known path with another method, and 415
    // for a missing or unsupported content type. Limits are tested just past their edge:
    // 2147483648 is one more than the largest 32-bit int, and a limit of 101 is one over the
    // accepted 100. The id 987654 is never created here.
    const std::vector<Refusal> cases = {
        {"blanks in the body", "POST", "/v2/user", R"({"country": "GB","imei":"d","user_name":"u"})", 400},
        {"keys out of order", "POST", "/v2/user", R"({"imei":"d","country":"GB","user_name":"u"})", 400},
        {"member missing", "POST", "/v2/user", R"({"imei":"d","user_name":"u"})", 400},
        {"member added", "POST", "/v2/user", R"({"country":"GB","imei":"d","isAdmin":1,"user_name":"u"})",
         400},
        {"empty device id", "POST", "/v2/user", R"({"country":"GB","imei":"","user_name":"u"})", 400},
        {"not JSON", "POST", "/v2/user", "country=GB", 400},
        {"empty body", "POST", "/third", "", 400},
        {"array body", "POST", "/v2/user", R"(["GB","d","u"])", 400},
        {"invalid UTF-8", "POST", "/v2/user",
         "{\"country\":\"GB\",\"imei\":\"d\",\"user_name\":\"\xff\xfe\"}", 400},
        {"deep nesting", "POST", "/v2/user", std::string(5000, '[') + std::string(5000, ']'), 400},
        {"coin as text", "PUT", "/user", record("coin", "250"), 400},
        {"negative coin", "PUT", "/user", record("coin", -1), 400},
        {"coin past int", "PUT", "/user", record("coin", 2147483648LL), 400},
        {"coin huge float", "PUT", "/user", record("coin", 1e20), 400},
        {"negative speed", "PUT", "/user", record("speed", -1.5), 400},
        {"id not digits", "PUT", "/user", record("user_id", "1 OR 1=1"), 400},
        {"id with leading zero", "PUT", "/user", record("user_id", "0" + id), 400},
        {"unknown player", "PUT", "/user", record("user_id", "987654"), 404},
        {"name too long", "PUT", "/user", record("user_name", std::string(300, 'n')), 400},
        {"score as number", "POST", "/song/record", R"({"point":5,"song_id":"1","user_id":")" + id + "\"}",
         400},
        {"signed score", "POST", "/song/record", R"({"point":"-5","song_id":"1","user_id":")" + id + "\"}",
         400},
        {"score past int", "POST", "/song/record",
         R"({"point":"2147483648","song_id":"1","user_id":")" + id + "\"}", 400},
        {"song id past range", "POST", "/song/record",
         R"({"point":"5","song_id":"1000000","user_id":")" + id + "\"}", 400},
        {"score for nobody", "POST", "/song/record", R"({"point":"5","song_id":"1","user_id":"987654"})",
         404},
        {"fans not an array", "POST", "/fans/version",
         R"({"fans":{},"user_id":")" + id + R"(","version":"1"})", 400},
        {"friend without openid", "POST", "/fans/version",
         R"({"fans":[{"avatar":"","user_name":"x"}],"user_id":")" + id + R"(","version":"1"})", 400},
        {"friends of nobody", "POST", "/fans/version", R"({"fans":[],"user_id":"987654","version":"1"})",
         404},
        {"malformed visitor", "POST", "/third",
         R"({"avatar":"","country":"GB","openid":"fb","user_name":"n","visitor_id":"guest"})", 400},
        {"limit zero", "GET", rankBase + "&skip=0&limit=0&is_fan=0", "", 400},
        {"limit too large", "GET", rankBase + "&skip=0&limit=101&is_fan=0", "", 400},
        {"negative skip", "GET", rankBase + "&skip=-1&limit=10&is_fan=0", "", 400},
        {"is_fan not a flag", "GET", rankBase + "&skip=0&limit=10&is_fan=2", "", 400},
        {"user twice", "GET", rankBase + "&user_id=99&skip=0&limit=10&is_fan=0", "", 400},
        {"song missing", "GET", "/song/record?user_id=" + id + "&skip=0&limit=10&is_fan=0", "", 400},
        {"ranking for nobody", "GET", "/rank/speed?user_id=987654&skip=0&limit=10&is_fan=0", "", 404},
        {"plain text type", "POST", "/v2/user", R"({"country":"GB","imei":"d","user_name":"u"})", 415,
         std::string("text/plain")},
        {"no type on GET", "GET", rankBase + "&skip=0&limit=10&is_fan=0", "", 415, std::nullopt},
        {"other charset", "PUT", "/user", okRecord, 415, std::string("application/json; charset=latin1")},
        {"wrong method", "GET", "/user", "", 405},
        {"upload by POST", "POST", "/user", okRecord, 405},
        {"unknown route", "POST", "/v3/user", "{}", 404},
    };
    for (const Refusal& c : cases) {
        // Adds the row's label to each failure message in this pass, since all rows share the same
        // checks.
        SCOPED_TRACE(c.what);
        const auto answer = send(c.method, c.target, c.body, c.contentType);
        // Stops at the first request without a reply, such as after a server crash, because the
        // rows after it would then fail for the same reason.
        ASSERT_TRUE(answer.transferred);
        EXPECT_EQ(answer.status, c.code);
        // The envelope repeats the HTTP status, so a client that reads only the body learns the
        // same code.
        EXPECT_EQ(answer.headCode(), c.code) << answer.body;
    }
    // Nothing of the refused requests was stored.
    const json user = quickLogin("device-1").json()["data"]["user"];
    // Every record built above carries 250 coins unless the row changes them, so 200 shows that
    // none of the refused uploads reached this player.
    EXPECT_EQ(user["coin"], 200);
    // The refused scores for this player were mostly aimed at song 1. A single entry means that
    // its ranking is empty and only the asker's own entry came back.
    EXPECT_EQ(rank("song/record", id, 0, 10, 0, 1).json()["data"].size(), 1u);
}

TEST_F(ScoreServerTest, TheContentTypeMayLeaveOutTheCharset)
{
    // Media type names ignore letter case, so the mixed spelling has to pass too. The body is the
    // one refused with 415 above when sent as text/plain, which leaves the header as the only
    // difference.
    const auto answer = send("POST", "/v2/user", R"({"country":"GB","imei":"d","user_name":"u"})",
                             std::string("Application/JSON"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headCode(), 200);
}

} // namespace
} // namespace integration
