#pragma once

#include <string>

// The player record shared by the own player, rank lists and battle rooms.
struct PlayerInfo {
    std::string id;
    std::string name;
    std::string summary;
    std::string country;
    std::string avatar;
    int coin = 0;
    int level = 0;
    int star = 0;
    int crown = 0;
    int point = 0;
    float speed = 0.0f; // thousandths of tiles per second
    int rank = 0;
    int roomId = 0;
    int seatNum = 0;
};
