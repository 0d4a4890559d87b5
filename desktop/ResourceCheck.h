#pragma once

#include <string>

// What keeps `root` from being a resource folder of the game, in one line
// for the player; empty when it holds the game's res/ folder.
std::string missingResources(const std::string& root);
