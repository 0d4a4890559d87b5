#pragma once

#include "records/PlayerInfo.h"

#include <string>
#include <vector>

// One player's battle score.
struct BattlePoint {
    int point = 0;
    bool isOver = false;
    std::string playerId;
};

// Handed from the battle room to the battle game.
struct BattleGameInfo {
    int songIndex = 0;
    std::vector<PlayerInfo> players;
};

// Handed from the battle game to the battle result.
struct BattleEndInfo {
    bool isFail = true;
    std::vector<BattlePoint> points;
};
