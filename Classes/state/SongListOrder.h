#pragma once

#include "records/GameTypes.h"

#include <functional>
#include <vector>

// Which songs the song table lists, and where a stored scroll position
// puts the list.
namespace song_list {

constexpr int kSongRows = 131;

// Whether the song may be played: Manager's answer, unless a rule has been
// set (tests use it to reach the locked looks, which the shipped game,
// where every song is playable, never shows). An empty rule restores it.
bool IsSongUnlocked(int song);
void SetUnlockRule(std::function<bool(int)> rule);

// Song indexes of the filter, in song order.
std::vector<int> SongsForSortType(QzSongSortType type);

// What the store gives when no position was ever stored.
constexpr float kNothingStored = 1.0f;

// The content offset to show for a stored one: nothing stored (any value
// above 0), a damaged value or a list shorter than the view gives the top,
// and so does a value further up than the top (the list got shorter).
float RestoredOffsetY(float stored, float viewHeight, float contentHeight);

// The offset worth storing when the list comes to rest: the one it settles
// to, so a fling past either end keeps a position that restores; a list
// shorter than the view stores "nothing stored".
float OffsetToStore(float current, float viewHeight, float contentHeight);

} // namespace song_list
