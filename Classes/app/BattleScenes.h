#pragma once

// Registers the battle room, the battle game and the battle result in the
// scene table.
void registerBattleScenes();
