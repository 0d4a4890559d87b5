// Players, their best song scores and their social friends, kept in one SQLite file.
// Thread-safe: the HTTP workers share one store.
#pragma once

#include "Sqlite.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace scoreserver {

struct Player {
    std::int64_t id = 0;
    std::string name;
    std::string avatar = "0";
    std::string summary;
    std::string country;
    std::int64_t coin = 0;
    std::int64_t star = 0;
    std::int64_t crown = 0;
    std::int64_t level = 1;
    double speed = 0.0;
};

struct Friend {
    std::string openid;
    std::string name;
    std::string avatar;
};

enum class RankKind { Award, Speed, Song };

struct RankEntry {
    Player player;
    std::int64_t point = 0;
    std::int64_t rank = 0; // 0: not in this ranking
};

struct RankQuery {
    RankKind kind = RankKind::Award;
    std::int64_t playerId = 0;
    bool friendsOnly = false;
    std::int64_t skip = 0;
    std::int64_t limit = 10;
    std::int64_t songId = 0;
};

struct RankPage {
    std::vector<RankEntry> entries;
    RankEntry own;
};

class PlayerStore {
public:
    // Opens the file and creates the tables that are missing.
    bool open(const std::string& path, std::string& error);

    // Each answers nullopt (or false) when the database fails.
    std::optional<Player> loginGuest(const std::string& imei, const std::string& name,
                                     const std::string& country);
    std::optional<Player> loginSocial(const std::string& openid, const std::string& name,
                                      const std::string& avatar, const std::string& country,
                                      std::optional<std::int64_t> visitorId);
    // nullopt on failure; false when no such player.
    std::optional<bool> exists(std::int64_t id);
    std::optional<bool> updatePlayer(const Player& player);
    // Keeps the better of the stored and the new score.
    std::optional<bool> saveSongRecord(std::int64_t id, std::int64_t songId, std::int64_t point);
    // Replaces the player's friends list and its version in one transaction.
    std::optional<bool> saveFriends(std::int64_t id, const std::string& version,
                                    const std::vector<Friend>& friends);
    // nullopt on failure or when the player is unknown (see exists()).
    std::optional<RankPage> rank(const RankQuery& query);

private:
    std::optional<Player> findLocked(const char* sql, std::int64_t id);
    std::optional<Player> findByTextLocked(const char* sql, const std::string& key);
    // Stores where a found player now plays from; false when the write fails.
    bool updateCountryLocked(Player& player, const std::string& country);
    std::optional<bool> existsLocked(std::int64_t id);

    std::mutex mutex_;
    Database db_;
};

} // namespace scoreserver
