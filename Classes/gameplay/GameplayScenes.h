#pragma once

// Puts the tile games into the scene table.
void registerGameplayScenes();
