/*
 * Collects table indexes by the same test getSongBaseInfos applies, and stops once it has as many
 * as that function lists for the level.
 */
#include "state/LevelSongs.h"

#include "state/Manager.h"

std::vector<int> SongIndexesUnlockingAt(int level)
{
    const size_t listed = Manager::getSongBaseInfos(level).size();
    std::vector<int> indexes;
    for (int i = 0; i < Manager::getSongCount() && indexes.size() < listed; ++i) {
        const SongBasicInfo info = Manager::getSongInfo(i);
        if (info.unlockType == 0 && info.unlockValue == level) {
            indexes.push_back(i);
        }
    }
    return indexes;
}
