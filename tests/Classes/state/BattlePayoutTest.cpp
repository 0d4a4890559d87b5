/*
 * Checks how battle points are ranked, what each place pays and which room player each place
 * shows. Every table row goes through rankBattlePoints once, and the result is compared as two
 * lists in rank order: point ids with coins, and ids of the matched players. The lists are kept
 * apart because a point can be ranked and paid without a room player to show. The helpers build
 * rooms and points so that a row reads as plain data.
 */
#include "state/BattlePayout.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

namespace {

// Seats are numbered from 1 in the order of the ids: room({"a", "b"}) puts a on seat 1 and b on
// seat 2.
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

// One row of the table. expected and shown run in parallel: entry i of both belongs to the same
// place, and both have as many entries as there are points, not players.
struct PayoutCase {
    const char* name;
    std::vector<PlayerInfo> players;
    std::vector<BattlePoint> points;
    // Ranked point ids with what each place is paid, best first.
    std::vector<std::pair<std::string, int>> expected;
    // The room players the places show, best first ("" for an empty frame).
    std::vector<std::string> shown;
};

// GoogleTest finds this by overload and prints the row's name in messages; without it a failing
// row would be dumped as raw bytes.
void PrintTo(const PayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class BattlePayoutTest : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(BattlePayoutTest, RanksAndPays)
{
    const PayoutCase& c = GetParam();
    // Points go first and the room second. The points decide how many places there are, and the
    // room just supplies the players for them.
    const std::vector<BattleRank> ranks = rankBattlePoints(c.points, c.players);
    std::vector<std::pair<std::string, int>> got;
    std::vector<std::string> shown;
    for (const BattleRank& rank : ranks) {
        // This id comes from the point itself, while the one below comes from the player found for
        // it. For an unknown id the first is "x" and the second is empty.
        got.emplace_back(rank.point.playerId, rank.coins);
        shown.push_back(rank.player.id);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(shown, c.shown);
}

// In these rows the first place gets 25 for every other point and the rest lose 20: four points
// pay 75, three pay 50, two pay 25 and one pays 0. The count is of points, so "unknown ids" pays
// 75 with two players in the room. If the first place has exactly 0 points nobody gains or loses,
// as in "everyone at zero". In "a repeated id" a's 90 leads and takes a's frame, b's 20 follows,
// and a's 10 is ranked third with an empty frame.
INSTANTIATE_TEST_SUITE_P(
    Table, BattlePayoutTest,
    ::testing::Values(PayoutCase{"four",
                                 room({"a", "b", "c", "d"}),
                                 {point("a", 80), point("b", 120), point("c", 60), point("d", 60)},
                                 {{"b", 75}, {"a", -20}, {"c", -20}, {"d", -20}},
                                 {"b", "a", "c", "d"}},
                      // Equal points rank in the order received, whatever the seats.
                      PayoutCase{"tie of two",
                                 room({"a", "b"}),
                                 {point("b", 50), point("a", 50)},
                                 {{"b", 25}, {"a", -20}},
                                 {"b", "a"}},
                      PayoutCase{"tie of two at the top of four",
                                 room({"a", "b", "c", "d"}),
                                 {point("c", 300), point("a", 300), point("b", 200), point("d", 0)},
                                 {{"c", 75}, {"a", -20}, {"b", -20}, {"d", -20}},
                                 {"c", "a", "b", "d"}},
                      PayoutCase{"tie below the top",
                                 room({"a", "b", "c"}),
                                 {point("c", 5), point("b", 5), point("a", 9)},
                                 {{"a", 50}, {"c", -20}, {"b", -20}},
                                 {"a", "c", "b"}},
                      PayoutCase{"everyone at zero",
                                 room({"a", "b", "c"}),
                                 {point("a", 0), point("b", 0), point("c", 0)},
                                 {{"a", 0}, {"b", 0}, {"c", 0}},
                                 {"a", "b", "c"}},
                      PayoutCase{"alone", room({"a"}), {point("a", 90)}, {{"a", 0}}, {"a"}},
                      PayoutCase{"negative points rank last in the order received",
                                 room({"a", "b", "c", "d"}),
                                 {point("a", -5), point("b", 0), point("c", -1), point("d", 3)},
                                 {{"d", 75}, {"b", -20}, {"a", -20}, {"c", -20}},
                                 {"d", "b", "a", "c"}},
                      // Nobody reaches 0: the first received ranks first and its point is not 0.
                      PayoutCase{"all negative",
                                 room({"a", "b"}),
                                 {point("a", -3), point("b", -1)},
                                 {{"a", 25}, {"b", -20}},
                                 {"a", "b"}},
                      // A point naming no room player is ranked and counted, its frame empty.
                      PayoutCase{"unknown ids",
                                 room({"a", "b"}),
                                 {point("x", 999), point("a", 40), point("b", 30), point("", 70)},
                                 {{"x", 75}, {"", -20}, {"a", -20}, {"b", -20}},
                                 {"", "", "a", "b"}},
                      // Each room player shows in one frame only: the best of its points.
                      PayoutCase{"a repeated id",
                                 room({"a", "b"}),
                                 {point("a", 10), point("b", 20), point("a", 90)},
                                 {{"a", 50}, {"b", -20}, {"a", -20}},
                                 {"a", "b", ""}},
                      PayoutCase{
                          "no room", {}, {point("a", 10), point("b", 0)}, {{"a", 25}, {"b", -20}}, {"", ""}},
                      PayoutCase{"no points", room({"a", "b"}), {}, {}, {}}),
    [](const ::testing::TestParamInfo<PayoutCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "tie of
        // two" becomes "tie_of_two". Names must also stay distinct after this change, which a new
        // row has to respect.
        std::string name = param.param.name;
        for (char& ch : name) {
            // isalnum is undefined for a negative char, hence the cast.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

} // namespace
