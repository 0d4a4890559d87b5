/*
 * Turns the received points into ranked places in three passes: it orders them, assigns the coins,
 * then attaches the players. It works on copies, so the caller's lists stay unchanged, and an
 * empty list gives an empty result.
 */
#include "state/BattlePayout.h"

#include <algorithm>

std::vector<BattleRank> rankBattlePoints(const std::vector<BattlePoint>& points,
                                         const std::vector<PlayerInfo>& roomPlayers)
{
    // Selection: the first point strictly above the best so far (from -1),
    // or the first one left when none is above -1.
    std::vector<BattlePoint> left = points;
    std::vector<BattleRank> ranks;
    while (!left.empty()) {
        // Points of 30, 50, 50, -1 leave in the order first 50, second 50, 30, -1. For the last,
        // nothing beats the starting best of -1, so pick stays 0.
        size_t pick = 0;
        int best = -1;
        for (size_t i = 0; i < left.size(); ++i) {
            if (left[i].point > best) {
                best = left[i].point;
                pick = i;
            }
        }
        BattleRank rank;
        rank.point = left[pick];
        ranks.push_back(rank);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    if (!ranks.empty() && ranks.front().point.point != 0) {
        // With three places the first gets 25 * 2 = 50 and the others -20 each; a lone place gets
        // 0.
        ranks.front().coins = kBattleGainEach * static_cast<int>(ranks.size() - 1);
        for (size_t i = 1; i < ranks.size(); ++i) {
            ranks[i].coins = -kBattleLoss;
        }
    }
    std::vector<PlayerInfo> unseated = roomPlayers;
    for (BattleRank& rank : ranks) {
        auto player = std::find_if(unseated.begin(), unseated.end(), [&](const PlayerInfo& p) {
            return !p.id.empty() && p.id == rank.point.playerId;
        });
        if (player != unseated.end()) {
            rank.player = *player;
            // A player is seated once: a second point with the same id finds nobody.
            unseated.erase(player);
        }
    }
    return ranks;
}
