#pragma once

// Registers the result scene in the scene table.
void registerResultScenes();
