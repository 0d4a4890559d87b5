#pragma once

#include <string>

// Addresses of the servers the game talks to. The desktop program sets
// them from its options; tests point them at servers on loopback.
class ServerSettings {
public:
    // Base URL of the promotion server, ending in "/" (the game-data list
    // and the apps list are paths below it). Default: the local score
    // server, which serves both lists from its static folder.
    static std::string getPromotionServerUrl();
    static void setPromotionServerUrl(std::string url);

    // Base URL of the score server, ending in "/". Default:
    // "http://HOST:18000/" with the build's host (ARPENWELL_SCORE_SERVER_HOST).
    static std::string getScoreServerUrl();
    static void setScoreServerUrl(std::string url);
    // The same with only the host changed: "http://HOST:18000/".
    static void setScoreServerHost(const std::string& host);
};
