#pragma once

// The stored level and EXP as the screens show and use them: a damaged
// store (a level below 1, a negative EXP) reads as the first level and no EXP.
namespace playerprogress {

int currentLevel();
int currentExp();

} // namespace playerprogress
