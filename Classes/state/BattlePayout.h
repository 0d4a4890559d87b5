#pragma once

#include "records/BattleInfo.h"
#include "records/PlayerInfo.h"

#include <vector>

// One place of a battle's result.
struct BattleRank {
    BattlePoint point;
    PlayerInfo player; // empty when the point's id names no room player
    int coins = 0;     // what the final result pays this place
};

constexpr int kBattleLoss = 20;     // every place below the first pays this
constexpr int kBattleGainEach = 25; // the first place gains this for every other place

// Ranks a battle's points by descending point. Every client ranks the same
// pushed list, so all of them settle alike: among equal points the one
// received first ranks higher, and points below 0 follow all others in the
// order received. Every point is ranked, also one whose id names no room
// player; such a place takes its amount but has no player. Coins: the first
// place gains 25 for every other place and every other place pays 20; when
// the first place's point is 0 no coins move.
std::vector<BattleRank> rankBattlePoints(const std::vector<BattlePoint>& points,
                                         const std::vector<PlayerInfo>& roomPlayers);
