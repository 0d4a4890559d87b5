#pragma once

#include <string>

// One of the ten stored entries of the challenge leaderboard.
struct SpeedRankingInfo {
    int number = 0; // 1 to 10; 0 for an empty entry
    std::string picturePath;
    std::string name;
    int speed = 0; // thousandths of tiles per second

    bool operator==(const SpeedRankingInfo& o) const
    {
        return number == o.number && picturePath == o.picturePath && name == o.name && speed == o.speed;
    }
    bool operator!=(const SpeedRankingInfo& o) const { return !(*this == o); }
};
