#pragma once

// Geometry and states shared by the tile games.

constexpr float kColumnWidth = 180.0f;
constexpr float kRowHeight = 320.0f;
constexpr int kColumnCount = 4;

// Row and column of a tile; rows count from 1 at the START tile.
struct RowCol {
    int row = 0;
    int col = 0;
};

enum class GameState {
    READY = 0,        // waiting for the START tap
    PLAYING = 1,      // the song's parts
    BONUS_TIME = 2,   // coin rows fall, no tiles
    BONUS_ENDING = 3, // no coin rows, waiting for the last coin to go
    ENDLESS_RUSH = 4, // the parts again and again
};
