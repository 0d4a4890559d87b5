#pragma once

// The toast of a game that cannot start (a song outside the table, a score
// without notes): said by the scene table's refusal and by the screens that
// check first, so the player stays where they were.
void showGameCannotStart();
