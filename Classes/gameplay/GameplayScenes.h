#pragma once

// Puts the tile games into the scene table. A game that cannot start
// leaves the player where they were, with a toast saying so.
void registerGameplayScenes();

// The toast of a game that cannot start (a song outside the table, a score without notes).
void showGameCannotStart();
