/*
 * Shows one fixed message, whatever kept the game from starting.
 */
#include "gameplay/GameCannotStart.h"

#include "state/Manager.h"

void showGameCannotStart()
{
    Manager::displayMessage("The game cannot start.");
}
