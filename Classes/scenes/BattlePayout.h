#pragma once

#include "state/BattleInfo.h"
#include "state/PlayerInfo.h"

#include <vector>

// One place of a battle's result.
struct BattleRank {
    BattlePoint point;
    PlayerInfo player;
    int coins = 0; // what the final result pays this place
};

constexpr int kBattleLoss = 20;     // every player below the top pays this
constexpr int kBattleGainEach = 25; // a winner gains this for every player below the top

// Ranks a battle's points by descending point. Only points of the room's
// players count, each player once (the first point received for it); the
// server's order never decides a tie, the room's seat order does (for the
// display only). Coins: players tied for the top point all win, each
// gaining 25 for every player below the top; every player below the top
// pays 20; when the top point is 0 or everyone shares it, no coins move.
std::vector<BattleRank> rankBattlePoints(const std::vector<BattlePoint>& points,
                                         const std::vector<PlayerInfo>& roomPlayers);
