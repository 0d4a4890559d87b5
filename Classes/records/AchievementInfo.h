#pragma once

#include "records/GameTypes.h"

#include <string>
#include <utility>
#include <vector>

// One level of an achievement.
struct AchievementInfoCell {
    std::string text; // translated, target filled in
    int target = 0;
    int lives = 0;
    int coins = 0;
};

// One kind of achievement with its levels in table order.
struct AchievementInfo {
    AchievementType type = AchievementType::NONE;
    std::vector<AchievementInfoCell> cells;

    AchievementInfo() = default;
    AchievementInfo(AchievementType achievementType, std::vector<AchievementInfoCell> levels)
        : type(achievementType), cells(std::move(levels))
    {
    }
};
