/*
 * Checks the arithmetic behind the rewards after a song: EXP for normal and challenge games, the
 * step to the next level, and the totals of stars and crowns. These are plain functions that take
 * their input as arguments, so no engine or store is set up. Each table mixes ordinary results
 * with the limits and with damaged input such as negative stars.
 */
#include "state/ResultRewards.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace resultrewards;

GameOverInfo result(int stars, int groupScore, std::array<int, 3> tiles)
{
    GameOverInfo info;
    info.stars = stars;
    info.groupScore = groupScore;
    info.partTiles = tiles;
    return info;
}

TEST(ResultRewardsTest, NormalExpFollowsTheStarBranchesAndTheSongBase)
{
    struct Case {
        int song;
        GameOverInfo info;
        bool bonus;
        int exp;
        const char* what;
    };
    // The expected values fit a base of 50 that grows by 5 for each four songs: song 9 has 60,
    // song 130 has 50 + 5 x 32 = 210. The tile count that divides the group score belongs to the
    // part being played, so the two-star case uses the third count, 120: 40 + 5 = 45.
    const Case cases[] = {
        {9, result(2, 30, {100, 100, 120}), false, 45, "two stars: 2 x 60/3 + 20 x 30/120"},
        {0, result(4, 10, {100, 100, 0}), true, 108, "one crown with the bonus: 108.75 cut"},
        {0, result(0, 0, {50, 50, 50}), false, 0, "no progress gives nothing"},
        {4, result(1, 0, {10, 10, 10}), false, 18, "songs 4-7 have base 55"},
        {130, result(6, 999, {1, 1, 1}), true, 315, "six stars: exactly 1.5 x 210, no bonus"},
        {0, result(3, 50, {100, 100, 100}), false, 54, "three stars: B + B/6 x 50/100"},
        {0, result(2, 40, {100, 100, 0}), false, 33, "a part without tiles counts its share as 0"},
        {0, result(5, 40, {0, 0, 0}), false, 66, "no tiles at all: still no division"},
        {0, result(9, 0, {1, 1, 1}), false, 75, "more than six stars read as six"},
        {0, result(-2, 5, {10, 10, 10}), false, 8, "fewer than none read as none"},
        {0, result(1, -100000, {1, 1, 1}), false, 0, "a negative result is never given"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalExp(c.song, c.info, c.bonus), c.exp) << c.what;
    }
}

TEST(ResultRewardsTest, ChallengeExpRisesWithSpeedAndNeverFallsBelowOne)
{
    struct Case {
        int speed, best, exp;
    };
    // The values fit one EXP per 60 of speed gained, cut to a whole number: 5000 against 4000
    // gives 1000 / 60 = 16. With a best of 0 they fit a start at 1000, so 5000 gives 4000 / 60 =
    // 66.
    const Case cases[] = {
        {5000, 4000, 16}, {5000, 0, 66}, {3000, 0, 33}, {4000, 1, 1},
        {4060, 1, 1},     {4120, 1, 2},  {0, 7000, 1},  {-500, 7000, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(challengeExp(c.speed, c.best), c.exp) << c.speed << " best " << c.best;
    }
}

TEST(ResultRewardsTest, ALevelUpNeedsTheWholeMissingEXPAndSpillsAtMostHalfTheNextNeed)
{
    struct Case {
        int have, need, nextNeed, exp;
        bool levelUp;
        int capped;
    };
    const Case cases[] = {
        {30, 50, 80, 20, true, 20},  // exactly at the need
        {30, 50, 80, 19, false, 19}, // one short
        {30, 50, 80, 30, true, 30},  // a spill of 10 is under 40
        {30, 50, 80, 500, true, 60}, // 20 missing + 40 at most
        {0, 50, 81, 1000, true, 90}, // half of an odd need, cut
        {70, 50, 80, 5, true, 5},    // a damaged EXP past the need
        {-20, 50, 80, 50, true, 50}, // a negative EXP reads as none
        {0, 50, 80, -9, false, 0},   // nothing negative goes on
    };
    for (const Case& c : cases) {
        // Takes the EXP owned, this level's need, the next level's need and the EXP won. The EXP
        // it returns is capped only when a level is gained: 500 won becomes 20 + 80 / 2 = 60.
        const LevelStep step = levelUp(c.have, c.need, c.nextNeed, c.exp);
        EXPECT_EQ(step.levelUp, c.levelUp) << c.have << "+" << c.exp << " of " << c.need;
        EXPECT_EQ(step.exp, c.capped) << c.have << "+" << c.exp << " of " << c.need;
    }
}

TEST(ResultRewardsTest, RecordsAddStarsUpToThreeAndTheRestAsCrowns)
{
    Totals totals;
    // Nine stars count as six, so they add three stars and three crowns; -1 adds nothing.
    for (int stars : {0, 2, 3, 4, 6, 9, -1}) {
        addRecordStars(totals, stars);
    }
    EXPECT_EQ(totals.stars, 0 + 2 + 3 + 3 + 3 + 3 + 0);
    EXPECT_EQ(totals.crowns, 1 + 3 + 3);
}

} // namespace
