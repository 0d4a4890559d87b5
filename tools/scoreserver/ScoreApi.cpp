/*
 * Turns one HTTP request into one store operation and its JSON reply. handle() picks the operation
 * by path and method, and the operation checks all its input before it calls the store, so a
 * refused request changes nothing there. Operations with a body chain parse, the exact member
 * check and the typed reads with ||, while rankings read query parameters. Bad input ends in 400,
 * a store call without a result in 500, a player the store does not know in 404. Between requests
 * only the store reference and the battle address are held.
 */
#include "ScoreApi.h"

#include "RequestBody.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace scoreserver {

namespace {

// Coins, crowns, levels, stars and song points travel as 64-bit integers but stop at 2147483647.
constexpr std::int64_t kMaxCounter = INT32_MAX;
constexpr double kMaxSpeed = 1e9;
// String limits count bytes, not characters: 128 bytes hold at most 42 characters of three UTF-8
// bytes each.
constexpr std::size_t kMaxName = 128;
constexpr std::size_t kMaxAvatar = 1024;
constexpr std::size_t kMaxSummary = 512;
constexpr std::size_t kMaxKey = 128;
constexpr std::size_t kMaxCountry = 8;
constexpr std::size_t kMaxVersion = 64;
// The error text in uploadFriends() repeats this number, so the two change together.
constexpr std::size_t kMaxFriends = 5000;
// Six digits at most: uploadSongRecord() limits the text to 6 bytes and rank() names the range in
// its error, so both follow this value.
constexpr std::int64_t kMaxSongId = 999999;
constexpr std::int64_t kMaxSkip = 1000000;
constexpr std::int64_t kMaxLimit = 100;

std::string lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    // Blank or empty text has no first character to keep and gives "". Otherwise " a b " has first
    // 1 and last 3, so three characters, "a b", remain.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "application/json", optionally with "charset=utf-8".
bool isJsonContentType(const std::string& value)
{
    // Lowercasing the whole value makes type and parameter case-insensitive: "Application/JSON;
    // Charset=UTF-8" passes.
    const std::string text = lower(value);
    const auto semicolon = text.find(';');
    // Without a semicolon the length is npos and substr() takes the whole text.
    if (trim(text.substr(0, semicolon)) != "application/json") {
        return false;
    }
    if (semicolon == std::string::npos) {
        return true;
    }
    const std::string parameter = trim(text.substr(semicolon + 1));
    // Just this one spelling passes: a quoted "utf-8", a second parameter or a bare trailing
    // semicolon is refused.
    return parameter == "charset=utf-8";
}

Reply badRequest(const std::string& message)
{
    return failure(400, message);
}

Reply storeFailure()
{
    return failure(500, "the database failed");
}

Reply unknownPlayer()
{
    return failure(404, "no such player");
}

nlohmann::json playerJson(const Player& p)
{
    // Pairs that each start with a string make nlohmann build an object, not an array. The id
    // leaves as text, 7 as "7", while the counters stay numbers; room_id is a constant and not
    // part of Player.
    return {{"user_id", std::to_string(p.id)},
            {"user_name", p.name},
            {"avatar", p.avatar},
            {"summary", p.summary},
            {"room_id", 0},
            {"country", p.country},
            {"coin", p.coin},
            {"star", p.star},
            {"crown", p.crown},
            {"speed", p.speed},
            {"level", p.level}};
}

nlohmann::json rankJson(const RankEntry& e)
{
    // Same player members as playerJson() without room_id, plus the point and rank of this list. A
    // member added to one usually needs a decision about the other.
    return {{"user_id", std::to_string(e.player.id)},
            {"user_name", e.player.name},
            {"avatar", e.player.avatar},
            {"summary", e.player.summary},
            {"country", e.player.country},
            {"coin", e.player.coin},
            {"star", e.player.star},
            {"crown", e.player.crown},
            {"speed", e.player.speed},
            {"point", e.point},
            {"rank", e.rank},
            {"level", e.player.level}};
}

// A query parameter given exactly once.
std::optional<std::string> singleParam(const ApiRequest& request, const std::string& key)
{
    // The multimap keeps repeated keys, so "skip=0&skip=5" counts 2 and is refused instead of one
    // value being picked silently. Missing and repeated look the same to the caller.
    if (request.params.count(key) != 1) {
        return std::nullopt;
    }
    return request.params.find(key)->second;
}

} // namespace

// The store is kept by reference and must outlive this object.
ScoreApi::ScoreApi(PlayerStore& store, std::optional<BattleAddress> battle)
    : store_(store), battle_(std::move(battle))
{
}

std::optional<Reply> ScoreApi::handle(const ApiRequest& request)
{
    // Lambdas without captures convert to this plain function pointer, and being written inside a
    // member function they may call the private operations.
    struct Route {
        const char* method;
        const char* path;
        Reply (*run)(ScoreApi&, const ApiRequest&);
    };
    static const Route routes[] = {
        {"POST", "/v2/user", [](ScoreApi& api, const ApiRequest& r) { return api.quickLogin(r); }},
        {"PUT", "/user", [](ScoreApi& api, const ApiRequest& r) { return api.uploadPlayer(r); }},
        {"GET", "/rank/award",
         [](ScoreApi& api, const ApiRequest& r) { return api.rank(r, RankKind::Award); }},
        {"GET", "/rank/speed",
         [](ScoreApi& api, const ApiRequest& r) { return api.rank(r, RankKind::Speed); }},
        {"GET", "/song/record",
         [](ScoreApi& api, const ApiRequest& r) { return api.rank(r, RankKind::Song); }},
        {"POST", "/song/record", [](ScoreApi& api, const ApiRequest& r) { return api.uploadSongRecord(r); }},
        {"POST", "/third", [](ScoreApi& api, const ApiRequest& r) { return api.socialLogin(r); }},
        {"POST", "/fans/version", [](ScoreApi& api, const ApiRequest& r) { return api.uploadFriends(r); }},
    };
    // A path may have several rows, so a wrong method only moves on to the next row. PUT on
    // /song/record passes its GET and POST rows, leaves this flag set and ends in 405 instead of
    // nullopt.
    bool knownPath = false;
    for (const Route& route : routes) {
        if (request.path != route.path) {
            continue;
        }
        knownPath = true;
        if (request.method != route.method) {
            continue;
        }
        // Checked once path and method match, for the GET rankings as well, so those need the
        // header too.
        if (!isJsonContentType(request.contentType)) {
            return failure(415, "Content-Type must be application/json; charset=utf-8");
        }
        return route.run(*this, request);
    }
    if (knownPath) {
        return failure(405, "method not allowed here");
    }
    return std::nullopt;
}

// Shared end of both logins. An empty player can only mean a store failure here, as a login has no
// "no such player" answer.
Reply ScoreApi::loginReply(const std::optional<Player>& player)
{
    if (!player) {
        return storeFailure();
    }
    nlohmann::json data = {{"user", playerJson(*player)}};
    // Without an address the member is left out entirely, not sent as null.
    if (battle_) {
        data["connector"] = {{"host", battle_->host}, {"port", battle_->port}};
    }
    return success(std::move(data));
}

Reply ScoreApi::quickLogin(const ApiRequest& request)
{
    RequestBody body;
    std::string country;
    std::string imei;
    std::string name;
    // The order matters: members are read only after parse() and hasExactly() succeeded, and the
    // first failing step ends the chain, so error() describes that step. An empty country passes
    // but the member must still be there; imei and user_name must not be empty.
    if (!body.parse(request.body) || !body.hasExactly({"country", "imei", "user_name"}) ||
        !body.readString(body.json(), "country", kMaxCountry, true, country) ||
        !body.readString(body.json(), "imei", kMaxKey, false, imei) ||
        !body.readString(body.json(), "user_name", kMaxName, false, name)) {
        return badRequest(body.error());
    }
    return loginReply(store_.loginGuest(imei, name, country));
}

Reply ScoreApi::socialLogin(const ApiRequest& request)
{
    RequestBody body;
    std::string avatar;
    std::string country;
    std::string openid;
    std::string name;
    std::string visitor;
    // Only openid must be non-empty here; unlike in quickLogin() the name may be "".
    if (!body.parse(request.body) ||
        !body.hasExactly({"avatar", "country", "openid", "user_name", "visitor_id"}) ||
        !body.readString(body.json(), "avatar", kMaxAvatar, true, avatar) ||
        !body.readString(body.json(), "country", kMaxCountry, true, country) ||
        !body.readString(body.json(), "openid", kMaxKey, false, openid) ||
        !body.readString(body.json(), "user_name", kMaxName, true, name) ||
        !body.readString(body.json(), "visitor_id", 32, true, visitor)) {
        return badRequest(body.error());
    }
    // Before the first login of a run the client has no player id yet and sends "".
    std::optional<std::int64_t> visitorId;
    // An empty visitor_id leaves visitorId unset, and loginSocial() gets that as "no visitor". Any
    // other text must be a valid id, so "0" or "07" is refused.
    if (!visitor.empty()) {
        visitorId = parsePlayerId(visitor);
        if (!visitorId) {
            return badRequest("\"visitor_id\" is not a player id");
        }
    }
    return loginReply(store_.loginSocial(openid, name, avatar, country, visitorId));
}

Reply ScoreApi::uploadPlayer(const ApiRequest& request)
{
    RequestBody body;
    Player player;
    // Bound before parse() runs, which works because json() returns a reference to the member and
    // not a copy; the reads below see the parsed document.
    const auto& j = body.json();
    if (!body.parse(request.body) ||
        !body.hasExactly(
            {"avatar", "coin", "crown", "level", "speed", "star", "summary", "user_id", "user_name"}) ||
        !body.readString(j, "avatar", kMaxAvatar, true, player.avatar) ||
        !body.readInt(j, "coin", 0, kMaxCounter, player.coin) ||
        !body.readInt(j, "crown", 0, kMaxCounter, player.crown) ||
        !body.readInt(j, "level", 0, kMaxCounter, player.level) ||
        !body.readNumber(j, "speed", 0.0, kMaxSpeed, player.speed) ||
        !body.readInt(j, "star", 0, kMaxCounter, player.star) ||
        !body.readString(j, "summary", kMaxSummary, true, player.summary) ||
        !body.readId(j, "user_id", player.id) ||
        !body.readString(j, "user_name", kMaxName, true, player.name)) {
        return badRequest(body.error());
    }
    // The store answers in three ways: no value means it failed, false means there is no such
    // player, true means the row was updated. Test the optional first, since dereferencing an
    // empty one is undefined.
    const auto updated = store_.updatePlayer(player);
    if (!updated) {
        return storeFailure();
    }
    return *updated ? success() : unknownPlayer();
}

// One body for all three rankings; the route table supplies the kind, and only the song ranking
// reads a further parameter.
Reply ScoreApi::rank(const ApiRequest& request, RankKind kind)
{
    RankQuery query;
    query.kind = kind;
    const auto id = singleParam(request, "user_id");
    const auto skip = singleParam(request, "skip");
    const auto limit = singleParam(request, "limit");
    const auto fan = singleParam(request, "is_fan");
    if (!id || !skip || !limit || !fan) {
        return badRequest("user_id, skip, limit and is_fan are each needed once");
    }
    const auto playerId = parsePlayerId(*id);
    const auto skipValue = parseDecimal(*skip, kMaxSkip);
    const auto limitValue = parseDecimal(*limit, kMaxLimit);
    // parseDecimal() checks only the upper bound, so the lower bound of limit is tested here:
    // limit=0 parses but is refused, while skip=0 is fine. The null tests come first so that
    // *limitValue is never read from an empty optional.
    if (!playerId || !skipValue || !limitValue || *limitValue < 1 || (*fan != "0" && *fan != "1")) {
        return badRequest("user_id, skip, limit or is_fan is out of range");
    }
    query.playerId = *playerId;
    query.skip = *skipValue;
    query.limit = *limitValue;
    query.friendsOnly = *fan == "1";
    // For the other kinds song_id is not looked at, even when the client sends it.
    if (kind == RankKind::Song) {
        const auto song = singleParam(request, "song_id");
        const auto songId = song ? parseDecimal(*song, kMaxSongId) : std::nullopt;
        if (!songId) {
            return badRequest("song_id is needed once, from 0 to 999999");
        }
        query.songId = *songId;
    }
    // Asking first separates an unknown player, 404, from a failed query, 500; the empty result of
    // rank() below is always reported as a failure.
    const auto known = store_.exists(query.playerId);
    if (!known) {
        return storeFailure();
    }
    if (!*known) {
        return unknownPlayer();
    }
    const auto page = store_.rank(query);
    if (!page) {
        return storeFailure();
    }
    // The asking player's own entry always comes last, also when it is on the page.
    nlohmann::json list = nlohmann::json::array();
    for (const RankEntry& entry : page->entries) {
        list.push_back(rankJson(entry));
    }
    // The list therefore has at least one element, even when skip leads past the last entry.
    list.push_back(rankJson(page->own));
    return success(std::move(list));
}

Reply ScoreApi::uploadSongRecord(const ApiRequest& request)
{
    RequestBody body;
    std::string point;
    std::string song;
    std::int64_t id = 0;
    const auto& j = body.json();
    // Here point and song_id are JSON strings, not numbers. Ten bytes are enough for 2147483647,
    // six for 999999.
    if (!body.parse(request.body) || !body.hasExactly({"point", "song_id", "user_id"}) ||
        !body.readString(j, "point", 10, false, point) || !body.readString(j, "song_id", 6, false, song) ||
        !body.readId(j, "user_id", id)) {
        return badRequest(body.error());
    }
    // The length limits alone do not bound the value: "9999999999" fits in ten bytes but exceeds
    // kMaxCounter, and "12a" is no number at all.
    const auto pointValue = parseDecimal(point, kMaxCounter);
    const auto songId = parseDecimal(song, kMaxSongId);
    if (!pointValue || !songId) {
        return badRequest("\"point\" and \"song_id\" must hold decimal digits in range");
    }
    const auto saved = store_.saveSongRecord(id, *songId, *pointValue);
    if (!saved) {
        return storeFailure();
    }
    return *saved ? success() : unknownPlayer();
}

Reply ScoreApi::uploadFriends(const ApiRequest& request)
{
    RequestBody body;
    std::string version;
    std::int64_t id = 0;
    const auto& j = body.json();
    if (!body.parse(request.body) || !body.hasExactly({"fans", "user_id", "version"}) ||
        !body.readId(j, "user_id", id) || !body.readString(j, "version", kMaxVersion, false, version)) {
        return badRequest(body.error());
    }
    // at() cannot throw for a missing member because hasExactly() has already found "fans"; its
    // kind is still unchecked, hence the array test.
    const auto& fans = j.at("fans");
    if (!fans.is_array() || fans.size() > kMaxFriends) {
        return badRequest("\"fans\" must be an array of at most 5000 friends");
    }
    // Friends are gathered completely before the store is called, so one bad entry refuses the
    // whole upload and no partial list is saved.
    std::vector<Friend> friends;
    friends.reserve(fans.size());
    for (const auto& fan : fans) {
        Friend f;
        // The free function has no RequestBody to leave a message in, so the reply text is given
        // here.
        if (!hasExactKeys(fan, {"avatar", "openid", "user_name"})) {
            return badRequest("each friend holds exactly \"avatar\", \"openid\" and \"user_name\"");
        }
        // A friend the social network gave without an id is kept; it matches no player.
        if (!body.readString(fan, "avatar", kMaxAvatar, true, f.avatar) ||
            !body.readString(fan, "openid", kMaxKey, true, f.openid) ||
            !body.readString(fan, "user_name", kMaxName, true, f.name)) {
            return badRequest(body.error());
        }
        friends.push_back(std::move(f));
    }
    const auto saved = store_.saveFriends(id, version, friends);
    if (!saved) {
        return storeFailure();
    }
    return *saved ? success() : unknownPlayer();
}

} // namespace scoreserver
