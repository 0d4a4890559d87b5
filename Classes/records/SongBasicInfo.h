#pragma once

#include <string>

// One row of the song table; the song index is the row's position.
struct SongBasicInfo {
    int id = 0;
    std::string name;   // translated title
    std::string author; // translated second text
    std::string scoreFile;
    std::string pictureFile;
    float speedStep = 0.0f;
    float tileBeats = 0.0f;
    int unlockType = 0; // 0 by level, 1 by coins
    int unlockValue = 0;
};
