/*
 * Tests rankBattlePoints by itself, without a scene: given a room and a list of points, who is
 * ranked where and how many coins each place gets. Each row of the table holds one room, one list
 * and the expected ids with their coins, best first. The helpers room and point keep the rows
 * short, and the rows' names become the test names.
 */
#include "scenes/BattlePayout.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

namespace {

// Seats are given out from 1 in the order of the ids, so that order also settles how tied players
// are expected to be listed.
std::vector<PlayerInfo> room(std::initializer_list<const char*> ids)
{
    std::vector<PlayerInfo> players;
    int seat = 1;
    for (const char* id : ids) {
        PlayerInfo player;
        player.id = id;
        player.seatNum = seat++;
        players.push_back(player);
    }
    return players;
}

BattlePoint point(const char* id, int value)
{
    BattlePoint p;
    p.playerId = id;
    p.point = value;
    return p;
}

// The expected list has one entry for each ranked player, so it also fixes who must be left out.
struct PayoutCase {
    const char* name;
    std::vector<PlayerInfo> players;
    std::vector<BattlePoint> points;
    // Ranked ids with what each is paid, best first.
    std::vector<std::pair<std::string, int>> expected;
};

// GoogleTest finds this by its name and prints the row's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const PayoutCase& c, std::ostream* out) { *out << c.name; }

class BattlePayoutTest : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(BattlePayoutTest, RanksAndPays)
{
    const PayoutCase& c = GetParam();
    const std::vector<BattleRank> ranks = rankBattlePoints(c.points, c.players);
    // Compared as a whole, so a wrong order, a missing player and a wrong amount all fail the same
    // check.
    std::vector<std::pair<std::string, int>> got;
    for (const BattleRank& rank : ranks) {
        got.emplace_back(rank.player.id, rank.coins);
        EXPECT_EQ(rank.player.id, rank.point.playerId) << "each place carries its own player";
    }
    EXPECT_EQ(got, c.expected);
    for (const auto& entry : got) {
        // A room of four gives at most three opponents at 25 each, so 75 is the ceiling even for
        // longer lists.
        EXPECT_LE(entry.second, 25 * 3) << "no list pays a place more than three opponents are worth";
    }
}

// The top place earns 25 for each player below it, and each player below pays a flat 20: 50 and
// -20 twice for three players. Two tied at the top of four have two players below, so each gets
// 50; if all are tied, no one is below and all get 0. Strangers and repeated entries are dropped
// before counting, so ten points for a room of two still pay 25, and a later 90 for "a" does not
// replace its first 10.
INSTANTIATE_TEST_SUITE_P(
    Table, BattlePayoutTest,
    ::testing::Values(
        PayoutCase{"two", room({"a", "b"}), {point("a", 50), point("b", 80)}, {{"b", 25}, {"a", -20}}},
        PayoutCase{"three",
                   room({"a", "b", "c"}),
                   {point("a", 10), point("b", 30), point("c", 20)},
                   {{"b", 50}, {"c", -20}, {"a", -20}}},
        PayoutCase{"four",
                   room({"a", "b", "c", "d"}),
                   {point("a", 80), point("b", 120), point("c", 60), point("d", 60)},
                   {{"b", 75}, {"a", -20}, {"c", -20}, {"d", -20}}},
        // Ties at the top: every tied player wins against those below, in
        // whatever order the server listed them.
        PayoutCase{"tie of two at the top of four",
                   room({"a", "b", "c", "d"}),
                   {point("c", 300), point("a", 300), point("b", 200), point("d", 0)},
                   {{"a", 50}, {"c", 50}, {"b", -20}, {"d", -20}}},
        PayoutCase{"tie of two", room({"a", "b"}), {point("b", 50), point("a", 50)}, {{"a", 0}, {"b", 0}}},
        PayoutCase{"tie below the top",
                   room({"a", "b", "c"}),
                   {point("c", 5), point("b", 5), point("a", 9)},
                   {{"a", 50}, {"b", -20}, {"c", -20}}},
        PayoutCase{"everyone at zero",
                   room({"a", "b", "c"}),
                   {point("a", 0), point("b", 0), point("c", 0)},
                   {{"a", 0}, {"b", 0}, {"c", 0}}},
        PayoutCase{"alone", room({"a"}), {point("a", 90)}, {{"a", 0}}},
        // Only the room's players count, each once.
        PayoutCase{"unknown ids",
                   room({"a", "b"}),
                   {point("x", 999), point("a", 40), point("y", 1), point("b", 30), point("", 70)},
                   {{"a", 25}, {"b", -20}}},
        PayoutCase{"duplicate points keep the first",
                   room({"a", "b"}),
                   {point("a", 10), point("b", 20), point("a", 90), point("b", 5), point("a", 1)},
                   {{"b", 25}, {"a", -20}}},
        PayoutCase{"ten points for two players",
                   room({"a", "b"}),
                   {point("a", 9), point("b", 8), point("c", 7), point("d", 6), point("e", 5), point("f", 4),
                    point("g", 3), point("h", 2), point("i", 1), point("j", 0)},
                   {{"a", 25}, {"b", -20}}},
        PayoutCase{"negative points rank last",
                   room({"a", "b", "c"}),
                   {point("a", -5), point("b", 0), point("c", 3)},
                   {{"c", 50}, {"b", -20}, {"a", -20}}},
        PayoutCase{"a missing room pays no one", {}, {point("a", 10), point("b", 0)}, {}}),
    [](const ::testing::TestParamInfo<PayoutCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, so "tie of two" becomes
        // "tie_of_two". Names must stay different from each other after this change.
        std::string name = param.param.name;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

} // namespace
