#pragma once

#include "scenes/BaseFunction.h"

// The menu-style scene base the battle room and result derive from.
using BattleBase = BaseFunction;
