#pragma once

// Puts the tile games into the scene table. A game that cannot start
// leaves the player where they were, with a toast saying so.
void registerGameplayScenes();
