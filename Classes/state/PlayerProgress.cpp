/*
 * Reads level and EXP through Manager and raises them to at least 1 and 0; the stored values stay
 * untouched.
 */
#include "state/PlayerProgress.h"

#include "state/Manager.h"

#include <algorithm>

namespace playerprogress {

int currentLevel()
{
    return std::max(1, Manager::getPlayerLevel());
}

int currentExp()
{
    return std::max(0, Manager::getPlayerExp());
}

} // namespace playerprogress
