#pragma once

#include "records/FacebookInfo.h"
#include "records/GameTypes.h"
#include "records/PlayerInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

// Client of the score server: builds each request from the signed-in
// player's record and the game state, sends it at once and reports the
// answer to one callback. The address is ServerSettings' score server. Keeps no state between calls; retries
// and stale answers are the facade's business (Network). Main thread only; with no network the callback runs
// before the call returns and nothing is sent.
class HttpOnline {
public:
    using LoginCallback = std::function<void(QzInternetState, PlayerInfo, std::string, int)>;
    using StateCallback = std::function<void(QzInternetState)>;
    using RankCallback = std::function<void(QzInternetState, std::vector<PlayerInfo>)>;

    struct HttpRequestInfo {
        std::string url;
        int requestType = 0; // 0 GET, 1 POST, 2 PUT
        std::string requestData;
        int connectTimeout = 7;
        int readTimeout = 7;
        std::function<void(engine::HttpClient*, engine::HttpResponse*)> callback;
    };

    static HttpOnline* getInstance();

    void quickLogin(LoginCallback callback);
    void uploadMyInfo(StateCallback callback);
    void getRank(int skip, int limit, RankAreaType area, RankSongType type, RankCallback callback);
    void thirdLogin(LoginCallback callback);
    void uploadUserVersion(std::string version, std::vector<FacebookInfo> friends, StateCallback callback);
    void uploadSongRecord(int score, StateCallback callback);
    // The same for a song named by the caller: retries resend the song the
    // result was made in, whatever game runs by then.
    void uploadSongRecord(int score, int song, StateCallback callback);
    void httpRequestFunc(HttpRequestInfo info);

    // The ranking address after the base URL, the player id percent-encoded.
    static std::string rankTarget(const std::string& userId, int skip, int limit, RankAreaType area,
                                  RankSongType type, int rankSong);

private:
    HttpOnline() = default;
    void sendLogin(const std::string& path, const std::string& body, LoginCallback callback);
    void sendUpload(int requestType, const std::string& path, const std::string& body,
                    StateCallback callback);
};
