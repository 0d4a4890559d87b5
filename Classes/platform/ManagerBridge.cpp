/*
 * Forwards game-state operations through a replaceable table of functions. installedHooks() holds
 * the table, which starts with the Manager calls from managerHooks(), and setHooks() swaps it as a
 * whole. Each operation checks its own hook, so a table may be partly filled: a missing action is
 * only logged, a missing query gives a default.
 */
#include "platform/ManagerBridge.h"

#include "engine/base/Log.h"
#include "state/Manager.h"

namespace ManagerBridge {

namespace {
ManagerHooks& installedHooks()
{
    // Built on first use, so the bridge works whatever the order in which static objects are
    // initialised.
    static ManagerHooks hooks = managerHooks();
    return hooks;
}
} // namespace

ManagerHooks managerHooks()
{
    ManagerHooks hooks;
    hooks.addCoinNumber = [](int coins) { Manager::addCoinNumber(coins); };
    hooks.getSpeedRankingInfo = [](int index) { return Manager::getSpeedRankingInfo(index); };
    hooks.setSpeedRankingInfo = [](int index, SpeedRankingInfo entry) {
        Manager::setSpeedRankingInfo(index, std::move(entry));
    };
    hooks.getLanguageText = [](const std::string& key, const std::map<std::string, std::string>& texts) {
        return Manager::getLanguageText(key, texts);
    };
    hooks.displayMessage = [](const std::string& text) { Manager::displayMessage(text); };
    return hooks;
}

ManagerHooks setHooks(ManagerHooks hooks)
{
    // This access builds the table if needed, so even a first setHooks() call returns the Manager
    // hooks, ready to be put back later.
    ManagerHooks previous = std::move(installedHooks());
    installedHooks() = std::move(hooks);
    return previous;
}

void addCoinNumber(int coins)
{
    if (installedHooks().addCoinNumber) {
        installedHooks().addCoinNumber(coins);
    } else {
        engine::log("ManagerBridge: no game state to add %d coins to", coins);
    }
}

void displayMessage(const std::string& text)
{
    if (installedHooks().displayMessage) {
        installedHooks().displayMessage(text);
    } else {
        engine::log("ManagerBridge: no game state to show \"%s\"", text.c_str());
    }
}

SpeedRankingInfo getSpeedRankingInfo(int index)
{
    return installedHooks().getSpeedRankingInfo ? installedHooks().getSpeedRankingInfo(index)
                                                : SpeedRankingInfo();
}

void setSpeedRankingInfo(int index, const SpeedRankingInfo& entry)
{
    if (installedHooks().setSpeedRankingInfo) {
        installedHooks().setSpeedRankingInfo(index, entry);
    } else {
        engine::log("ManagerBridge: no game state to store ranking entry %d in", index);
    }
}

std::string getLanguageText(const std::string& key, const std::map<std::string, std::string>& texts)
{
    // With the key as fallback, "You get %d coins." still has the placeholder that the video
    // reward fills in.
    return installedHooks().getLanguageText ? installedHooks().getLanguageText(key, texts) : key;
}

} // namespace ManagerBridge
