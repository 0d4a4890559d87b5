/*
 * Turns a battle's raw points into a ranked list with coin changes. It first keeps one entry per
 * known room player, then sorts by points with the seat order breaking ties, and last hands out
 * coins. The coin step depends on the sort, because it takes the top score from the front entry.
 */
#include "scenes/BattlePayout.h"

#include <algorithm>
#include <set>
#include <string>

std::vector<BattleRank> rankBattlePoints(const std::vector<BattlePoint>& points,
                                         const std::vector<PlayerInfo>& roomPlayers)
{
    std::vector<BattleRank> ranks;
    std::set<std::string> counted;
    for (const BattlePoint& point : points) {
        if (point.playerId.empty() || counted.count(point.playerId) != 0) {
            continue;
        }
        auto player = std::find_if(roomPlayers.begin(), roomPlayers.end(),
                                   [&](const PlayerInfo& p) { return p.id == point.playerId; });
        if (player == roomPlayers.end()) {
            continue;
        }
        counted.insert(point.playerId);
        BattleRank rank;
        rank.point = point;
        rank.player = *player;
        ranks.push_back(rank);
    }
    auto seatOrder = [&](const BattleRank& rank) {
        return std::find_if(roomPlayers.begin(), roomPlayers.end(),
                            [&](const PlayerInfo& p) { return p.id == rank.player.id; }) -
               roomPlayers.begin();
    };
    std::stable_sort(ranks.begin(), ranks.end(), [&](const BattleRank& a, const BattleRank& b) {
        if (a.point.point != b.point.point) {
            return a.point.point > b.point.point;
        }
        return seatOrder(a) < seatOrder(b);
    });
    // An empty list must return before front() is read; otherwise the coins simply keep their
    // default of 0.
    if (ranks.empty() || ranks.front().point.point <= 0) {
        return ranks;
    }
    const int top = ranks.front().point.point;
    const int winners = static_cast<int>(
        std::count_if(ranks.begin(), ranks.end(), [&](const BattleRank& r) { return r.point.point == top; }));
    const int losers = static_cast<int>(ranks.size()) - winners;
    if (losers == 0) {
        return ranks;
    }
    // Points 50, 50, 30 give one loser, so both leaders gain 25 and the third pays 20. Points 50,
    // 30, 10 give the single winner 25 * 2 = 50.
    for (BattleRank& rank : ranks) {
        rank.coins = rank.point.point == top ? kBattleGainEach * losers : -kBattleLoss;
    }
    return ranks;
}
