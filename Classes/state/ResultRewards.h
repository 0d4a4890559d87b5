#pragma once

#include "records/GameOverInfo.h"

// The arithmetic of a result, apart from the scene that shows it. All of it
// runs in single precision in the order the game has always used, so stored
// EXP matches results earned before.
namespace resultrewards {

// The EXP of a normal game of `song`. A part with no tiles counts its share
// as nothing, stars outside 0..6 read as the nearer end, and a result that
// is no number or below zero gives 0.
int normalExp(int song, const GameOverInfo& info, bool firstThreeStars);

// The EXP of a challenge at `speed` thousandths of tiles per second; the
// first challenge ever (`bestBefore` <= 0) adds 50. Always at least 1.
int challengeExp(int speed, int bestBefore);

struct LevelStep {
    bool levelUp = false;
    int exp = 0; // what TopLayer::addExp is given
};

// Whether `exp` finishes the current level (which needs `need`, `have`
// gathered), and the EXP capped so that at most half the next level's need
// spills into it.
LevelStep levelUp(int have, int need, int nextNeed, int exp);

// Stars and crowns summed over stored records of 0..6 stars.
struct Totals {
    int stars = 0;
    int crowns = 0;
};
void addRecordStars(Totals& totals, int recordStars);

} // namespace resultrewards
