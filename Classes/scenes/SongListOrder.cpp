/*
 * Decides which songs a list shows for a sort type, and converts its scroll offset to and from a
 * stored value. Offsets run from viewHeight - contentHeight, the top of the list, to 0 at its
 * other end.
 */
#include "scenes/SongListOrder.h"

#include "state/Manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace song_list {

namespace {
// A function-local static is built on first use, so the rule exists however early it is asked for.
std::function<bool(int)>& unlockRule()
{
    static std::function<bool(int)> rule;
    return rule;
}
} // namespace

bool IsSongUnlocked(int song)
{
    return unlockRule() ? unlockRule()(song) : Manager::getIsUnlockSong(song);
}

// Passing an empty function brings back Manager's own answer.
void SetUnlockRule(std::function<bool(int)> rule)
{
    unlockRule() = std::move(rule);
}

std::vector<int> SongsForSortType(QzSongSortType type)
{
    std::vector<int> songs;
    const int rows = std::min(kSongRows, Manager::getSongCount());
    for (int song = 0; song < rows; ++song) {
        bool kept = true;
        switch (type) {
        case QzSongSortType::ALL:
            break;
        case QzSongSortType::COIN:
            kept = Manager::getSongInfo(song).unlockType == 1;
            break;
        case QzSongSortType::FAVORITE:
            kept = Manager::getIsFavorite(song);
            break;
        case QzSongSortType::UNLOCKED:
            kept = IsSongUnlocked(song);
            break;
        }
        if (kept) {
            songs.push_back(song);
        }
    }
    return songs;
}

// With a view of 1000 and content of 3000, top is -2000: a stored -2500 becomes -2000 and a stored
// 50 becomes 0.
float RestoredOffsetY(float stored, float viewHeight, float contentHeight)
{
    const float top = viewHeight - contentHeight;
    if (!std::isfinite(stored) || stored == kNothingStored || top >= 0.0f) {
        return top;
    }
    // Past an end (a fling stored before the list came to rest): the end.
    return std::clamp(stored, top, 0.0f);
}

float OffsetToStore(float current, float viewHeight, float contentHeight)
{
    // For a view of 1000 and content of 400, top is 600, so the limits swap to 0 and 600.
    const float top = viewHeight - contentHeight;
    if (!std::isfinite(current)) {
        return kNothingStored;
    }
    // Short content rests at its top, a positive offset: "nothing stored".
    return std::clamp(current, std::min(top, 0.0f), std::max(top, 0.0f));
}

} // namespace song_list
