#pragma once

// Opens a song's game right after start-up, before the menus exist: the
// search paths, tables, sheets and note sounds the loading screen would
// prepare, then the game scene. False (with a log line) when the song
// cannot be played.
bool startSongDirectly(int song);
