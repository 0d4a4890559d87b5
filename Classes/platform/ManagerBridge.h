#pragma once

#include "records/SpeedRankingInfo.h"

#include <functional>
#include <map>
#include <string>

// The game-state operations the host bridge uses, in one place: the video
// rewards pay coins and show a toast, the host callbacks store the speed
// ranking. They go to Manager; tests put their own hooks in.
struct ManagerHooks {
    std::function<void(int coins)> addCoinNumber;
    std::function<void(const std::string& text)> displayMessage;
    std::function<SpeedRankingInfo(int index)> getSpeedRankingInfo;
    std::function<void(int index, SpeedRankingInfo entry)> setSpeedRankingInfo;
    std::function<std::string(const std::string& key, const std::map<std::string, std::string>& texts)>
        getLanguageText;
};

namespace ManagerBridge {

// The hooks that call Manager.
ManagerHooks managerHooks();
// Replaces the hooks in use and returns the ones before.
ManagerHooks setHooks(ManagerHooks hooks);

void addCoinNumber(int coins);
void displayMessage(const std::string& text);
// A new entry when no hook is set.
SpeedRankingInfo getSpeedRankingInfo(int index);
void setSpeedRankingInfo(int index, const SpeedRankingInfo& entry);
// The key itself when no hook is set.
std::string getLanguageText(const std::string& key, const std::map<std::string, std::string>& texts = {});

} // namespace ManagerBridge
