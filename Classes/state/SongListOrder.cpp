#include "state/SongListOrder.h"

#include "state/Manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace song_list {

namespace {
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

float RestoredOffsetY(float stored, float viewHeight, float contentHeight)
{
    const float top = viewHeight - contentHeight;
    // Above 0 is what a list shorter than the view keeps: no position.
    if (!std::isfinite(stored) || stored > 0.0f || top >= 0.0f) {
        return top;
    }
    // Further up than the top (the list got shorter): the top.
    return std::max(stored, top);
}

float OffsetToStore(float current, float viewHeight, float contentHeight)
{
    const float top = viewHeight - contentHeight;
    // Short content always rests at its top, whichever way it was dragged:
    // nothing worth keeping, whatever the list holds next time.
    if (!std::isfinite(current) || top >= 0.0f) {
        return kNothingStored;
    }
    return std::clamp(current, top, 0.0f);
}

} // namespace song_list
