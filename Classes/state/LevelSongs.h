#pragma once

#include <vector>

// The song-table indexes of the songs that unlock by reaching `level`, in
// table order: the rows Manager::getSongBaseInfos lists, by index, since a
// row's id column need not equal its index.
std::vector<int> SongIndexesUnlockingAt(int level);
