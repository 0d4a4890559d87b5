/*
 * Runs the score server as a separate process and talks to it over loopback HTTP, so a test sees
 * what a client would see. SetUp prepares a temporary folder and starts the server on it; the
 * request helpers build compact JSON bodies or query strings and hand them to send, which connects
 * anew for each call and turns the reply into an HttpAnswer. A transport failure comes back as an
 * answer with status 0 instead of an exception, and the JSON readers pass that on as a discarded
 * value or a 0. The server must be running before a helper is used, because the port is read from
 * the process.
 */
#include "integration/scoreserver/ScoreServerFixture.h"

#include <thread>

namespace integration {

std::string scoreServerBinary()
{
    return std::string(ARPENWELL_BINARY_DIR) + "/tools/scoreserver/scoreserver";
}

nlohmann::json HttpAnswer::json() const
{
    // The false argument turns parse exceptions off, so bad text, or the empty body of a failed
    // transfer, gives a discarded value for which is_object() is false.
    return nlohmann::json::parse(body, nullptr, false);
}

int HttpAnswer::headCode() const
{
    const auto j = json();
    // Each level is checked before it is indexed, since operator[] on a const json must not be
    // given a missing key. A code sent as text, such as "200", also reads as 0.
    if (!j.is_object() || !j.contains("head") || !j["head"].is_object() || !j["head"].contains("code") ||
        !j["head"]["code"].is_number_integer()) {
        return 0;
    }
    return j["head"]["code"].get<int>();
}

void ScoreServerTest::SetUp()
{
    ASSERT_FALSE(folder_.path().empty());
    database_ = folder_.file("scores.sqlite");
    staticFolder_ = folder_.file("promotion");
    // Written before the start, so the folder has its content from the first request on.
    writeFile(staticFolder_ + "/vennomardo.xml", "<data><online>120</online><best>9.5</best></data>");
    startServer();
}

void ScoreServerTest::TearDown()
{
    // A test may have stopped the server itself, or the start may have failed. Otherwise a clean
    // exit with code 0 is part of what every test checks.
    if (server_.running()) {
        EXPECT_EQ(stopServer(), std::optional<int>(0));
    }
}

void ScoreServerTest::startServer(const std::vector<std::string>& extra)
{
    // Port 0 lets the system pick a free port, so servers running side by side do not collide;
    // send asks server_ for the real one.
    std::vector<std::string> args{"--port",         "0",        "--db",       database_, "--battle",
                                  "127.0.0.1:3014", "--static", staticFolder_};
    args.insert(args.end(), extra.begin(), extra.end());
    // A fatal failure leaves only this function. Called from SetUp it makes the framework skip the
    // test body; called from a test, the body would run on.
    ASSERT_TRUE(server_.start(scoreServerBinary(), args)) << "no listening line from " << scoreServerBinary();
}

std::optional<int> ScoreServerTest::stopServer()
{
    return server_.stop();
}

HttpAnswer ScoreServerTest::send(const std::string& method, const std::string& target,
                                 const std::string& body, std::optional<std::string> contentType,
                                 std::chrono::milliseconds readTimeout)
{
    // A client per call means that threads calling send at the same time share no connection
    // state.
    httplib::Client client("127.0.0.1", server_.port());
    // The target goes out exactly as written, so callers must escape whatever needs escaping.
    client.set_url_encode(false);
    client.set_connection_timeout(std::chrono::seconds(10));
    client.set_read_timeout(readTimeout);
    httplib::Request request;
    request.method = method;
    request.path = target;
    request.body = body;
    if (contentType) {
        request.set_header("Content-Type", *contentType);
    }
    // Set for an empty body too, as "0", so that the server need not guess whether a body follows.
    if (method != "GET") {
        request.set_header("Content-Length", std::to_string(body.size()));
    }
    HttpAnswer answer;
    const auto result = client.send(request);
    // An HTTP refusal such as 404 is still a result; only a failed transfer leaves the defaults in
    // place.
    if (result) {
        answer.transferred = true;
        answer.status = result->status;
        answer.body = result->body;
    }
    return answer;
}

HttpAnswer ScoreServerTest::control(const std::string& method, const std::string& target,
                                    const std::string& body)
{
    return send(method, target, body, std::nullopt);
}

HttpAnswer ScoreServerTest::quickLogin(const std::string& imei, const std::string& name,
                                       const std::string& country)
{
    // The json object sorts its keys and dump() adds no blanks, which is the only form the server
    // accepts for this body.
    const nlohmann::json body = {{"country", country}, {"imei", imei}, {"user_name", name}};
    return send("POST", "/v2/user", body.dump());
}

std::string ScoreServerTest::quickLoginId(const std::string& imei, const std::string& name)
{
    // Never throws, so that it may run on the tests' own threads.
    const nlohmann::json j = quickLogin(imei, name).json();
    // Steps down by pointer into j, without copying. A missing level, a discarded reply or an id
    // that is not a string all end in an empty string.
    const nlohmann::json* at = &j;
    for (const char* key : {"data", "user", "user_id"}) {
        if (!at->is_object() || !at->contains(key)) {
            return {};
        }
        at = &(*at)[key];
    }
    return at->is_string() ? at->get<std::string>() : std::string();
}

HttpAnswer ScoreServerTest::socialLogin(const std::string& openid, const std::string& name,
                                        const std::string& visitorId, const std::string& avatar)
{
    const nlohmann::json body = {{"avatar", avatar},
                                 {"country", "GB"},
                                 {"openid", openid},
                                 {"user_name", name},
                                 {"visitor_id", visitorId}};
    return send("POST", "/third", body.dump());
}

HttpAnswer ScoreServerTest::uploadPlayer(const nlohmann::json& record)
{
    return send("PUT", "/user", record.dump());
}

HttpAnswer ScoreServerTest::uploadSongRecord(const std::string& userId, int song, int point)
{
    // Both numbers travel as JSON strings, 700 as "700"; the server refuses a bare number here.
    const nlohmann::json body = {
        {"point", std::to_string(point)}, {"song_id", std::to_string(song)}, {"user_id", userId}};
    return send("POST", "/song/record", body.dump());
}

HttpAnswer ScoreServerTest::uploadFriends(const std::string& userId, const std::vector<std::string>& openids,
                                          const std::string& version)
{
    // Made an array explicitly, because a default json is null and an empty friend list would then
    // be sent as null instead of [].
    nlohmann::json fans = nlohmann::json::array();
    for (const auto& openid : openids) {
        fans.push_back({{"avatar", "https://graph.example/" + openid + "/picture"},
                        {"openid", openid},
                        {"user_name", "Friend " + openid}});
    }
    const nlohmann::json body = {{"fans", fans}, {"user_id", userId}, {"version", version}};
    return send("POST", "/fans/version", body.dump());
}

HttpAnswer ScoreServerTest::rank(const std::string& path, const std::string& userId, int skip, int limit,
                                 int isFan, std::optional<int> songId)
{
    // The path comes without its leading slash, and the values are inserted unescaped.
    std::string target = "/" + path + "?user_id=" + userId + "&skip=" + std::to_string(skip) +
                         "&limit=" + std::to_string(limit) + "&is_fan=" + std::to_string(isFan);
    if (songId) {
        target += "&song_id=" + std::to_string(*songId);
    }
    return send("GET", target);
}

nlohmann::json ScoreServerTest::playerRecord(const std::string& userId, int crown, int star, double speed)
{
    // The coin and level differ from a new guest's 200 and 1, so a test can tell an upload from
    // the defaults. Id "7" gives the name "P7".
    return {{"avatar", "2"},   {"coin", 250},       {"crown", crown},
            {"level", 3},      {"speed", speed},    {"star", star},
            {"summary", "hi"}, {"user_id", userId}, {"user_name", "P" + userId}};
}

nlohmann::json ScoreServerTest::requestLog()
{
    const auto answer = control("GET", "/__control/log");
    const auto j = answer.json();
    return j.is_object() && j.contains("data") ? j["data"] : nlohmann::json::array();
}

int ScoreServerTest::heldRequests()
{
    const nlohmann::json j = control("GET", "/__control/held").json();
    // -1 means that no count could be read, which keeps a failed call apart from zero held
    // requests.
    return j.is_object() && j.contains("data") && j["data"].is_object() && j["data"].value("held", -1) >= 0
               ? j["data"]["held"].get<int>()
               : -1;
}

bool ScoreServerTest::waitUntilHeld(int count, std::chrono::milliseconds deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    // Waits for the exact count: with 3 held, a wait for 2 goes on. A failed poll reads as -1 and
    // is simply tried again. The deadline is checked between polls, so the count is read at least
    // once.
    while (heldRequests() != count) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace integration
