/*
 * Sends logins, uploads and rank queries to the score server and reports each outcome as a
 * QzInternetState. The public methods first check the connection, then build a JSON body or a
 * query from Manager's data. sendLogin, sendUpload and getRank put the server address in front and
 * wrap the caller's callback in one that parses the reply; httpRequestFunc does the sending.
 * NO_NETWORK is reported before the method returns, the other states when the response arrives.
 * Paths are appended without a slash, so the server address must end in one.
 */
#include "network/HttpOnline.h"

#include "parsers/JsonParser.h"
#include "state/Manager.h"
#include "state/ServerSettings.h"

#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

namespace {

// Compact, keys in ascending order; bytes that are not UTF-8 (a damaged
// stored name, a host string) become U+FFFD instead of throwing.
std::string compactBody(const nlohmann::json& body)
{
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Query values from the server (the player id) must not rewrite the query.
std::string percentEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // Each byte becomes its high and then its low hex digit: a space (0x20) gives "%20"
            // and "&" gives "%26". Bytes are unsigned, so those above 0x7f still index the table
            // correctly.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string bodyText(engine::HttpResponse* response)
{
    // A null response becomes empty text, so the reply handlers pass it to the parser without a
    // check of their own.
    return response ? response->getResponseDataString() : std::string();
}

} // namespace

HttpOnline* HttpOnline::getInstance()
{
    static HttpOnline* instance = new HttpOnline(); // lives for the whole run
    return instance;
}

void HttpOnline::quickLogin(LoginCallback callback)
{
    // The callback runs inside this call when offline, so the caller must be ready for it before
    // calling.
    if (!Manager::isConnectInternet()) {
        if (callback) {
            callback(QzInternetState::NO_NETWORK, PlayerInfo(), std::string(), 0);
        }
        return;
    }
    nlohmann::json body;
    body["country"] = Manager::getCountryCode();
    body["imei"] = Manager::getUniqueIdentifier();
    body["user_name"] = Manager::getUerName();
    sendLogin("v2/user", compactBody(body), std::move(callback));
}

void HttpOnline::thirdLogin(LoginCallback callback)
{
    if (!Manager::isConnectInternet()) {
        if (callback) {
            callback(QzInternetState::NO_NETWORK, PlayerInfo(), std::string(), 0);
        }
        return;
    }
    const FacebookInfo social = Manager::getLoginFacebook();
    nlohmann::json body;
    body["avatar"] = social.avatar;
    body["country"] = Manager::getCountryCode();
    body["openid"] = social.userId;
    body["user_name"] = social.userName;
    // The current player id travels with the social id, so the server receives both identities in
    // one request.
    body["visitor_id"] = Manager::getMyPlayerInfo().id;
    sendLogin("third", compactBody(body), std::move(callback));
}

void HttpOnline::uploadMyInfo(StateCallback callback)
{
    if (!Manager::isConnectInternet()) {
        if (callback) {
            callback(QzInternetState::NO_NETWORK);
        }
        return;
    }
    // One copy of the player is taken, so all fields in the body come from the same moment.
    const PlayerInfo player = Manager::getMyPlayerInfo();
    nlohmann::json body;
    body["user_id"] = player.id;
    body["user_name"] = player.name;
    body["avatar"] = player.avatar;
    body["summary"] = player.summary;
    body["coin"] = player.coin;
    body["crown"] = player.crown;
    body["star"] = player.star;
    body["level"] = player.level;
    body["speed"] = static_cast<double>(player.speed);
    sendUpload(2, "user", compactBody(body), std::move(callback));
}

void HttpOnline::uploadUserVersion(std::string version, std::vector<FacebookInfo> friends,
                                   StateCallback callback)
{
    if (!Manager::isConnectInternet()) {
        if (callback) {
            callback(QzInternetState::NO_NETWORK);
        }
        return;
    }
    // Made an array explicitly: with no friends a default json value would be sent as null, this
    // one as [].
    nlohmann::json fans = nlohmann::json::array();
    for (const FacebookInfo& info : friends) {
        // A list of pairs that each start with a string becomes a JSON object, here one per
        // friend.
        fans.push_back({{"avatar", info.avatar}, {"openid", info.userId}, {"user_name", info.userName}});
    }
    nlohmann::json body;
    body["fans"] = std::move(fans);
    body["user_id"] = Manager::getMyPlayerInfo().id;
    body["version"] = version;
    sendUpload(1, "fans/version", compactBody(body), std::move(callback));
}

void HttpOnline::uploadSongRecord(int score, StateCallback callback)
{
    // The song is read now, not when the reply arrives, so changing songs in between does not move
    // the score to another one.
    uploadSongRecord(score, Manager::getCurGameSongIndex(), std::move(callback));
}

void HttpOnline::uploadSongRecord(int score, int song, StateCallback callback)
{
    if (!Manager::isConnectInternet()) {
        if (callback) {
            callback(QzInternetState::NO_NETWORK);
        }
        return;
    }
    engine::log("song_id = %d", song);
    nlohmann::json body;
    // Score and song go out as JSON strings, not numbers: 1200 is sent as "1200".
    body["point"] = std::to_string(score);
    body["song_id"] = std::to_string(song);
    body["user_id"] = Manager::getMyPlayerInfo().id;
    sendUpload(1, "song/record", compactBody(body), std::move(callback));
}

std::string HttpOnline::rankTarget(const std::string& userId, int skip, int limit, RankAreaType area,
                                   RankSongType type, int rankSong)
{
    // Any type other than SPEED and SONG uses the award ranking.
    std::string path = type == RankSongType::SPEED  ? "rank/speed"
                       : type == RankSongType::SONG ? "song/record"
                                                    : "rank/award";
    // Only the user id needs encoding, as the other values are integers. User 7, skip 0, limit 20,
    // friends and song 3 give "song/record?user_id=7&skip=0&limit=20&is_fan=1&song_id=3".
    path += "?user_id=" + percentEncode(userId) + "&skip=" + std::to_string(skip) +
            "&limit=" + std::to_string(limit);
    path += area == RankAreaType::FRIENDS ? "&is_fan=1" : "&is_fan=0";
    if (type == RankSongType::SONG) {
        path += "&song_id=" + std::to_string(rankSong);
    }
    return path;
}

void HttpOnline::getRank(int skip, int limit, RankAreaType area, RankSongType type, RankCallback callback)
{
    if (!Manager::isConnectInternet()) {
        if (callback) {
            callback(QzInternetState::NO_NETWORK, std::vector<PlayerInfo>());
        }
        return;
    }
    HttpRequestInfo info;
    // The current rank song is passed for every type; rankTarget uses it only for SONG.
    info.url = ServerSettings::getScoreServerUrl() + rankTarget(Manager::getMyPlayerInfo().id, skip, limit,
                                                                area, type, Manager::getCurRankSongIndex());
    info.requestType = 0;
    // Captures the caller's callback but not this, so the reply needs nothing from the object.
    // Whatever that callback refers to must live until the reply comes.
    info.callback = [callback](engine::HttpClient*, engine::HttpResponse* response) {
        if (!callback) {
            return;
        }
        const std::string text = bodyText(response);
        // The list is parsed only after the reply has passed the success check; a failure hands
        // over an empty list.
        if (!JsonParser::httpOnlineParseIsSuccess(text)) {
            callback(QzInternetState::SERVER_FAILURE, std::vector<PlayerInfo>());
            return;
        }
        std::vector<PlayerInfo> list;
        JsonParser::httpOnlineParseGetRankPlayerInfos(text, list);
        callback(QzInternetState::SUCCESS, std::move(list));
    };
    httpRequestFunc(std::move(info));
}

void HttpOnline::sendLogin(const std::string& path, const std::string& body, LoginCallback callback)
{
    HttpRequestInfo info;
    info.url = ServerSettings::getScoreServerUrl() + path;
    info.requestType = 1;
    info.requestData = body;
    info.callback = [callback](engine::HttpClient*, engine::HttpResponse* response) {
        if (!callback) {
            return;
        }
        // The request is sent even without a callback; only the parsing of its reply is skipped.
        const std::string text = bodyText(response);
        if (!JsonParser::httpOnlineParseIsSuccess(text)) {
            callback(QzInternetState::SERVER_FAILURE, PlayerInfo(), std::string(), 0);
            return;
        }
        // These defaults reach the callback for whatever the parser leaves unset. SUCCESS rests on
        // the success check alone, so the caller should still look at host and port.
        PlayerInfo player;
        std::string host;
        int port = 0;
        JsonParser::httpOnlineParseLogin(text, player, host, port);
        callback(QzInternetState::SUCCESS, std::move(player), std::move(host), port);
    };
    httpRequestFunc(std::move(info));
}

void HttpOnline::sendUpload(int requestType, const std::string& path, const std::string& body,
                            StateCallback callback)
{
    HttpRequestInfo info;
    info.url = ServerSettings::getScoreServerUrl() + path;
    info.requestType = requestType;
    info.requestData = body;
    info.callback = [callback](engine::HttpClient*, engine::HttpResponse* response) {
        if (callback) {
            // Uploads report only a state; nothing else from the reply is passed on.
            callback(JsonParser::httpOnlineParseIsSuccess(bodyText(response))
                         ? QzInternetState::SUCCESS
                         : QzInternetState::SERVER_FAILURE);
        }
    };
    httpRequestFunc(std::move(info));
}

void HttpOnline::httpRequestFunc(HttpRequestInfo info)
{
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setHeaders({"Content-Type: application/json; charset=utf-8"});
    // The 0, 1 and 2 set by the callers are cast straight to this enum, so they must keep matching
    // its values.
    request->setRequestType(static_cast<engine::HttpRequest::Type>(info.requestType));
    request->setUrl(info.url);
    // The length is given explicitly, so the body does not depend on a terminator. Rank queries
    // set no requestData and carry everything in the address.
    request->setRequestData(info.requestData.data(), info.requestData.size());
    if (info.callback) {
        request->setResponseCallback(std::move(info.callback));
    }
    engine::HttpClient* client = engine::HttpClient::getInstance();
    // The client is shared with the avatar downloads, which set shorter or longer limits of their
    // own, so each send sets both again.
    client->setTimeoutForConnect(info.connectTimeout);
    client->setTimeoutForRead(info.readTimeout);
    client->sendImmediate(request); // the client keeps its own reference; ours goes with the pool
}
