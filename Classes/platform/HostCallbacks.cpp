/*
 * Receives the host's calls and passes them on: video events to VungleManager, a sign-in to
 * LeaderboardManager, ranking entries through ManagerBridge into the stored list. A sign-in makes
 * LeaderboardManager request the top ten, whose entries arrive one per setPlayerInfo() call. Ranks
 * count from 1 and stored rows from 0, so rank n goes to row n - 1.
 */
#include "platform/HostCallbacks.h"

#include "engine/base/Log.h"
#include "platform/LeaderboardManager.h"
#include "platform/ManagerBridge.h"
#include "platform/VungleManager.h"
#include "plugins/host/NativeCallbacks.h"

#include <cstring>

std::string jstringTostring(const host::HostString& text)
{
    if (!text) {
        return {};
    }
    // strnlen stops at the first zero byte but reads no further than size(), so the four bytes
    // "ab", zero, "c" give "ab".
    return std::string(text->c_str(), ::strnlen(text->c_str(), text->size()));
}

namespace {

bool isRankNumber(int32_t number)
{
    return number >= 1 && number <= HostCallbacks::kRankingSize;
}

} // namespace

void HostCallbacks::install()
{
    host::NativeCallbacks callbacks;
    callbacks.vungleVideoStart = &HostCallbacks::vungleVideoStart;
    callbacks.vungleVideoEnd = &HostCallbacks::vungleVideoEnd;
    callbacks.vungleSetIsVideoLoaded = &HostCallbacks::vungleSetIsVideoLoaded;
    callbacks.loginSuccess = &HostCallbacks::loginSuccess;
    callbacks.setPlayerInfo = &HostCallbacks::setPlayerInfo;
    callbacks.setPlayerPictureFilePath = &HostCallbacks::setPlayerPictureFilePath;
    host::registerNativeCallbacks(std::move(callbacks));
}

void HostCallbacks::vungleVideoStart()
{
    VungleManager::getInstance()->startPlayVideo();
}

void HostCallbacks::vungleVideoEnd()
{
    VungleManager::getInstance()->endPlayVideo();
}

void HostCallbacks::vungleSetIsVideoLoaded(uint8_t loaded)
{
    VungleManager::getInstance()->setIsVideoLoaded(loaded != 0);
}

void HostCallbacks::loginSuccess()
{
    LeaderboardManager::getInstance()->loginSuccess();
}

void HostCallbacks::setPlayerInfo(int32_t number, const host::HostString& picturePath,
                                  const host::HostString& name, int32_t speed)
{
    // Checked before the fresh-list flag is taken, so a bad number does not use up the clearing
    // meant for the first valid entry.
    if (!isRankNumber(number)) {
        engine::log("HostCallbacks: ignoring ranking entry number %d", number);
        return;
    }
    if (LeaderboardManager::getInstance()->takeFreshListStart()) {
        // A new answer: rows of an older, longer list must not stay behind.
        for (int index = 0; index < kRankingSize; ++index) {
            // The row for this entry is skipped because it is overwritten below, and rows with
            // number 0 are already empty. If rank 3 comes first, rows 0, 1 and 3 to 9 are cleared
            // where filled.
            if (index != number - 1 && ManagerBridge::getSpeedRankingInfo(index).number > 0) {
                ManagerBridge::setSpeedRankingInfo(index, SpeedRankingInfo());
            }
        }
    }
    SpeedRankingInfo entry;
    entry.number = number;
    entry.picturePath = jstringTostring(picturePath);
    entry.name = jstringTostring(name);
    entry.speed = speed;
    ManagerBridge::setSpeedRankingInfo(number - 1, entry);
}

void HostCallbacks::setPlayerPictureFilePath(int32_t number, const host::HostString& picturePath)
{
    if (!isRankNumber(number)) {
        engine::log("HostCallbacks: ignoring the picture of ranking entry number %d", number);
        return;
    }
    // The row is read back first so that number, name and speed survive the write.
    SpeedRankingInfo entry = ManagerBridge::getSpeedRankingInfo(number - 1);
    entry.picturePath = jstringTostring(picturePath);
    ManagerBridge::setSpeedRankingInfo(number - 1, entry);
}
