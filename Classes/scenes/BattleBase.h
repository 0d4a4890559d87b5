#pragma once

#include "dialogs/BaseDialogLayer.h"
#include "scenes/Base.h"

// The menu-style scene base the battle room and result derive from.
using BattleBase = Base;
