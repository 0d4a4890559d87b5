#pragma once

// Registers the menu scenes (intro, main, rewards, settings, more games)
// in the scene table.
void registerMenuScenes();
