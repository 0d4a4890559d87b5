/*
 * Keeps in memory what the managers read and write through ManagerBridge, so that a test can
 * prepare it and look at it afterwards. The constructor swaps in hooks that point at this object
 * and the destructor puts the former ones back, so instances that overlap must end in reverse
 * order.
 */
#pragma once

#include "platform/ManagerBridge.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds this overload by its name and prints entries with it when a comparison fails.
inline void PrintTo(const SpeedRankingInfo& info, std::ostream* out)
{
    *out << "{" << info.number << ", \"" << info.picturePath << "\", \"" << info.name << "\", " << info.speed
         << "}";
}

// Stands in for the game state behind ManagerBridge while a test runs:
// coins, toasts, the stored ranking and one translation.
class FakeGameState {
public:
    FakeGameState()
    {
        ManagerHooks hooks;
        hooks.addCoinNumber = [this](int n) { coins += n; };
        hooks.displayMessage = [this](const std::string& text) { messages.push_back(text); };
        hooks.getSpeedRankingInfo = [this](int index) {
            const auto found = ranking.find(index);
            // Looking up with find keeps a read from adding a row, so tests can still check which
            // rows were written.
            return found == ranking.end() ? SpeedRankingInfo() : found->second;
        };
        hooks.setSpeedRankingInfo = [this](int index, SpeedRankingInfo entry) {
            ++rankingWrites;
            ranking[index] = std::move(entry);
        };
        hooks.getLanguageText = [this](const std::string& key, const std::map<std::string, std::string>&) {
            const auto found = translations.find(key);
            return found == translations.end() || found->second.empty() ? key : found->second;
        };
        previous_ = ManagerBridge::setHooks(std::move(hooks));
    }
    ~FakeGameState() { ManagerBridge::setHooks(std::move(previous_)); }
    // The hooks capture this, so a copy would not receive their calls.
    FakeGameState(const FakeGameState&) = delete;
    FakeGameState& operator=(const FakeGameState&) = delete;

    int coins = 0;
    std::vector<std::string> messages;
    std::map<int, SpeedRankingInfo> ranking;
    // Counts writes made through the hook; rows that a test puts into ranking itself are not
    // included.
    int rankingWrites = 0;
    std::map<std::string, std::string> translations;

private:
    ManagerHooks previous_;
};
