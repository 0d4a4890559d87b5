/*
 * Keeps a small speed leaderboard as a JSON array in the writable folder and passes it to the game
 * through the native callbacks. The file is the only store: topTen reads and checks it afresh for
 * each use, and recordSpeed reads it, adds a row and writes the whole table back. Signing in only
 * gates requestTopTen; speeds can be recorded without it.
 */
#include "plugins/games/LocalGamesService.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "plugins/host/NativeCallbacks.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace games {

LocalGamesService::LocalGamesService(std::string fileName) : fileName_(std::move(fileName))
{
}

void LocalGamesService::signIn()
{
    engine::log("games service: signed in as the local player");
    // Set before the callback, so a handler that asks for the top ten at once is not turned away.
    signedIn_ = true;
    host::native::loginSuccess();
}

void LocalGamesService::requestTopTen()
{
    if (!signedIn_) {
        engine::log("games service: the top ten were asked for before signing in");
        return;
    }
    const std::vector<SpeedEntry> entries = topTen();
    // Ranks count from 1. The rows are all sent before the first picture, so each picture arrives
    // for a rank already filled.
    for (size_t i = 0; i < entries.size(); ++i) {
        host::native::setPlayerInfo(static_cast<int32_t>(i + 1), std::string(), entries[i].name,
                                    entries[i].speed);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].picturePath.empty()) {
            host::native::setPlayerPictureFilePath(static_cast<int32_t>(i + 1), entries[i].picturePath);
        }
    }
}

void LocalGamesService::recordSpeed(const std::string& name, int32_t speed)
{
    if (speed <= 0) {
        return;
    }
    std::vector<SpeedEntry> entries = topTen();
    entries.push_back({name, speed, {}});
    // The new row was added last and the sort is stable, so on a tie it goes behind the older one:
    // 40 added to 50 and 40 comes third.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SpeedEntry& a, const SpeedEntry& b) { return a.speed > b.speed; });
    if (entries.size() > kTopCount) {
        entries.resize(kTopCount);
    }
    if (!save(entries)) {
        engine::log("games service: could not save the leaderboard table");
    }
}

std::vector<SpeedEntry> LocalGamesService::topTen() const
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string text = files.getStringFromFile(files.getWritablePath() + fileName_);
    std::vector<SpeedEntry> entries;
    if (text.empty()) {
        return entries;
    }
    // With exceptions turned off, broken text gives a discarded value, which fails the array test
    // below.
    const nlohmann::json table = nlohmann::json::parse(text, nullptr, false);
    if (!table.is_array()) {
        engine::log("games service: the leaderboard table is damaged; it reads as empty");
        return entries;
    }
    for (const nlohmann::json& row : table) {
        // The object test must come first, since value() throws on other types. A missing key
        // reads as null and fails its type test, so one bad row is skipped and the rest are kept.
        if (!row.is_object() || !row.value("name", nlohmann::json()).is_string() ||
            !row.value("speed", nlohmann::json()).is_number_integer()) {
            continue;
        }
        // Read as 64 bits so the range is checked before narrowing: 3000000000 is skipped rather
        // than wrapped to a negative speed.
        const int64_t speed = row["speed"].get<int64_t>();
        if (speed <= 0 || speed > INT32_MAX) {
            continue;
        }
        SpeedEntry entry{row["name"].get<std::string>(), static_cast<int32_t>(speed), {}};
        if (row.contains("picture") && row["picture"].is_string()) {
            entry.picturePath = row["picture"].get<std::string>();
        }
        entries.push_back(std::move(entry));
    }
    // The order in the file is not relied on; sorting before the cut makes sure the fastest rows
    // are the ones kept.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SpeedEntry& a, const SpeedEntry& b) { return a.speed > b.speed; });
    if (entries.size() > kTopCount) {
        entries.resize(kTopCount);
    }
    return entries;
}

bool LocalGamesService::save(const std::vector<SpeedEntry>& entries) const
{
    // Made an array explicitly, because a default value would be written as null and read back as
    // damaged when there are no entries.
    nlohmann::json table = nlohmann::json::array();
    for (const SpeedEntry& entry : entries) {
        nlohmann::json row = {{"name", entry.name}, {"speed", entry.speed}};
        if (!entry.picturePath.empty()) {
            row["picture"] = entry.picturePath;
        }
        table.push_back(std::move(row));
    }
    // Names are the player's own text: replace bad UTF-8 rather than throw.
    return engine::FileUtils::getInstance().writeStringToFile(
        table.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), fileName_);
}

} // namespace games
