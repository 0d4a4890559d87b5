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
};
