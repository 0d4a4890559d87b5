#pragma once

// One row of the level table.
struct PlayerLevel {
    int level = 0;
    int needExp = 0; // EXP to collect within this level to reach the next
    int coins = 0;   // given on completing the level
    int lives = 0;
};
