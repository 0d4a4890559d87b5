#pragma once

#include <array>

// The result a finished game hands to the result scene.
struct GameOverInfo {
    int score = 0;
    int stars = 0;
    std::array<int, 3> partTiles{{0, 0, 0}};
    int groupScore = 0; // gained since the last star or crown
    int coins = 0;
    int speed = 0; // challenge: thousandths of tiles per second
};
