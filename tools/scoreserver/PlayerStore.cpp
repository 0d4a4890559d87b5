/*
 * Reads and writes players, song scores and friends lists with SQL on one SQLite connection. Each
 * public method holds the one mutex for its whole run; the helpers ending in Locked rely on their
 * caller holding it, because a thread must not lock a std::mutex twice. The logins and the friends
 * update bundle their statements in a transaction, which an early return leaves uncommitted. Ranks
 * are computed at query time, not stored.
 */
#include "PlayerStore.h"

#include <string>

namespace scoreserver {

namespace {

// A new player starts with the coins a new installation of the game has, so
// the game's first start (which takes the server's coins) loses nothing.
constexpr int kNewPlayerCoins = 200;

const char* const kSchema = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS players (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    imei TEXT UNIQUE,
    openid TEXT UNIQUE,
    user_name TEXT NOT NULL,
    avatar TEXT NOT NULL DEFAULT '0',
    summary TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    coin INTEGER NOT NULL DEFAULT 0,
    star INTEGER NOT NULL DEFAULT 0,
    crown INTEGER NOT NULL DEFAULT 0,
    level INTEGER NOT NULL DEFAULT 1,
    speed REAL NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS song_records (
    player_id INTEGER NOT NULL REFERENCES players(id),
    song_id INTEGER NOT NULL,
    point INTEGER NOT NULL,
    PRIMARY KEY (player_id, song_id)
);
CREATE TABLE IF NOT EXISTS friend_versions (
    player_id INTEGER PRIMARY KEY REFERENCES players(id),
    version TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS friends (
    player_id INTEGER NOT NULL REFERENCES players(id),
    position INTEGER NOT NULL,
    openid TEXT NOT NULL,
    user_name TEXT NOT NULL,
    avatar TEXT NOT NULL,
    PRIMARY KEY (player_id, position)
);
CREATE INDEX IF NOT EXISTS friends_by_openid ON friends (player_id, openid);
)sql";

// The order must match the indexes in readPlayer, and rank() counts on there being ten columns
// here when it reads point and rank at 10 and 11.
#define PLAYER_COLUMNS "id, user_name, avatar, summary, country, coin, star, crown, level, speed"

Player readPlayer(const Statement& st, int first = 0)
{
    Player p;
    p.id = st.columnInt(first);
    p.name = st.columnText(first + 1);
    p.avatar = st.columnText(first + 2);
    p.summary = st.columnText(first + 3);
    p.country = st.columnText(first + 4);
    p.coin = st.columnInt(first + 5);
    p.star = st.columnInt(first + 6);
    p.crown = st.columnInt(first + 7);
    p.level = st.columnInt(first + 8);
    p.speed = st.columnDouble(first + 9);
    return p;
}

// The ranked set of one kind; ?1 the asking player, ?2 friends only, ?3 the song (song kind only).
std::string rankedSql(RankKind kind)
{
    // Award and speed rankings carry no points, so point is the constant 0, and the filter 1 is
    // true for each row until a kind narrows it.
    std::string point = "0";
    std::string join;
    std::string filter = "1";
    std::string order;
    switch (kind) {
    case RankKind::Award:
        order = "crown DESC, star DESC";
        break;
    case RankKind::Speed:
        filter = "p.speed > 0";
        order = "speed DESC";
        break;
    case RankKind::Song:
        point = "r.point";
        // An inner join drops players with no record for this song, so they get no rank in it.
        join = "JOIN song_records r ON r.player_id = p.id AND r.song_id = ?3";
        order = "point DESC";
        break;
    }
    // pool holds the players to compare and ranked numbers them from 1. Ending the order with id
    // gives ties separate, repeatable ranks: if ids 4 and 9 share the top score, they get ranks 1
    // and 2. The friends filter also lets in the asking player, and a player whose openid is NULL
    // matches no friend entry.
    return "WITH pool AS (SELECT p.id, p.user_name, p.avatar, p.summary, p.country, p.coin, p.star, p.crown, "
           "p.level, p.speed, " +
           point + " AS point FROM players p " + join + " WHERE " + filter +
           " AND (?2 = 0 OR p.id = ?1 OR p.openid IN (SELECT openid FROM friends WHERE player_id = ?1))), "
           "ranked AS (SELECT pool.*, ROW_NUMBER() OVER (ORDER BY " +
           order + ", id) AS rank FROM pool) ";
}

void bindRankParameters(Statement& st, const RankQuery& query)
{
    st.bind(1, query.playerId);
    st.bind(2, static_cast<std::int64_t>(query.friendsOnly ? 1 : 0));
    // Only the song SQL mentions ?3. In the own-rank query of the other kinds ?2 is the highest
    // parameter, so index 3 would be out of range for SQLite.
    if (query.kind == RankKind::Song) {
        st.bind(3, query.songId);
    }
}

} // namespace

bool PlayerStore::open(const std::string& path, std::string& error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_.open(path) || !db_.execute(kSchema)) {
        error = db_.error();
        return false;
    }
    return true;
}

std::optional<Player> PlayerStore::findLocked(const char* sql, std::int64_t id)
{
    Statement st(db_.handle(), sql);
    st.bind(1, id);
    if (st.step()) {
        return readPlayer(st);
    }
    return std::nullopt;
}

std::optional<Player> PlayerStore::findByTextLocked(const char* sql, const std::string& key)
{
    Statement st(db_.handle(), sql);
    st.bind(1, key);
    if (st.step()) {
        return readPlayer(st);
    }
    return std::nullopt;
}

std::optional<bool> PlayerStore::existsLocked(std::int64_t id)
{
    Statement st(db_.handle(), "SELECT 1 FROM players WHERE id = ?1");
    st.bind(1, id);
    const bool found = st.step();
    // step() is false both when no row matches and when the query fails; ok() tells the two apart.
    if (!st.ok()) {
        return std::nullopt;
    }
    return found;
}

bool PlayerStore::updateCountryLocked(Player& player, const std::string& country)
{
    Statement update(db_.handle(), "UPDATE players SET country = ?1 WHERE id = ?2");
    update.bind(1, country);
    update.bind(2, player.id);
    if (!update.run()) {
        return false;
    }
    player.country = country;
    return true;
}

// Finds the player by device or inserts one under a single lock, so two first logins of the same
// device through this store cannot both insert.
std::optional<Player> PlayerStore::loginGuest(const std::string& imei, const std::string& name,
                                              const std::string& country)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Transaction tx(db_);
    if (!tx.begun()) {
        return std::nullopt;
    }
    std::optional<Player> player =
        findByTextLocked("SELECT " PLAYER_COLUMNS " FROM players WHERE imei = ?1", imei);
    if (player) {
        // A returning device keeps its player; only where it plays from may change.
        if (!updateCountryLocked(*player, country)) {
            return std::nullopt;
        }
    } else {
        Statement insert(db_.handle(),
                         "INSERT INTO players (imei, user_name, country, coin) VALUES (?1, ?2, ?3, ?4)");
        insert.bind(1, imei);
        insert.bind(2, name);
        insert.bind(3, country);
        insert.bind(4, static_cast<int64_t>(kNewPlayerCoins));
        if (!insert.run()) {
            return std::nullopt;
        }
        // The fields not set here keep the defaults of Player, which equal the column defaults of
        // the new row: avatar 0, level 1 and zero totals.
        player = Player{};
        player->id = db_.lastInsertId();
        player->name = name;
        player->country = country;
        player->coin = kNewPlayerCoins;
    }
    if (!tx.commit()) {
        return std::nullopt;
    }
    return player;
}

// Three cases are tried in order: a player who already has this openid, then the guest named by
// visitorId, then a new row. In the first case only the country is written, so the stored name and
// avatar stay.
std::optional<Player> PlayerStore::loginSocial(const std::string& openid, const std::string& name,
                                               const std::string& avatar, const std::string& country,
                                               std::optional<std::int64_t> visitorId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Transaction tx(db_);
    if (!tx.begun()) {
        return std::nullopt;
    }
    const std::string shownAvatar = avatar.empty() ? "0" : avatar;
    std::optional<Player> player =
        findByTextLocked("SELECT " PLAYER_COLUMNS " FROM players WHERE openid = ?1", openid);
    if (player) {
        if (!updateCountryLocked(*player, country)) {
            return std::nullopt;
        }
    } else {
        // The guest who signs in with the social network for the first time keeps their progress.
        if (visitorId) {
            // openid IS NULL limits this to players not yet tied to a social account. If visitorId
            // names a linked or unknown player, nothing is found and a new player is inserted
            // below.
            player = findLocked("SELECT " PLAYER_COLUMNS " FROM players WHERE id = ?1 AND openid IS NULL",
                                *visitorId);
        }
        if (player) {
            // imei is left as it is, so a later guest login from that device finds this same
            // player.
            Statement update(db_.handle(), "UPDATE players SET openid = ?1, user_name = ?2, avatar = ?3, "
                                           "country = ?4 WHERE id = ?5");
            update.bind(1, openid);
            update.bind(2, name);
            update.bind(3, shownAvatar);
            update.bind(4, country);
            update.bind(5, player->id);
            if (!update.run()) {
                return std::nullopt;
            }
        } else {
            Statement insert(
                db_.handle(),
                "INSERT INTO players (openid, user_name, avatar, country, coin) VALUES (?1, ?2, ?3, ?4, ?5)");
            insert.bind(1, openid);
            insert.bind(2, name);
            insert.bind(3, shownAvatar);
            insert.bind(4, country);
            insert.bind(5, static_cast<int64_t>(kNewPlayerCoins));
            if (!insert.run()) {
                return std::nullopt;
            }
            player = Player{};
            player->id = db_.lastInsertId();
            player->coin = kNewPlayerCoins;
        }
        player->name = name;
        player->avatar = shownAvatar;
        player->country = country;
    }
    if (!tx.commit()) {
        return std::nullopt;
    }
    return player;
}

std::optional<bool> PlayerStore::exists(std::int64_t id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return existsLocked(id);
}

std::optional<bool> PlayerStore::updatePlayer(const Player& player)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Statement st(db_.handle(), "UPDATE players SET user_name = ?1, avatar = ?2, summary = ?3, coin = ?4, "
                               "star = ?5, crown = ?6, level = ?7, speed = ?8 WHERE id = ?9");
    st.bind(1, player.name);
    st.bind(2, player.avatar);
    st.bind(3, player.summary);
    st.bind(4, player.coin);
    st.bind(5, player.star);
    st.bind(6, player.crown);
    st.bind(7, player.level);
    st.bind(8, player.speed);
    st.bind(9, player.id);
    if (!st.run()) {
        return std::nullopt;
    }
    // SQLite counts rows matched by WHERE even if no value differs, so false means there is no
    // such id. The count is read under the lock, before another write can replace it.
    return db_.changes() > 0;
}

std::optional<bool> PlayerStore::saveSongRecord(std::int64_t id, std::int64_t songId, std::int64_t point)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto known = existsLocked(id);
    // Passes on nullopt for a failed lookup and false for an unknown player. Without this check
    // the foreign key would turn an unknown id into a failed insert, which looks like a database
    // error.
    if (!known || !*known) {
        return known;
    }
    // With 120 stored, a new 90 leaves 120 and a new 150 replaces it; the answer is true either
    // way.
    Statement st(db_.handle(),
                 "INSERT INTO song_records (player_id, song_id, point) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (player_id, song_id) DO UPDATE SET point = max(point, excluded.point)");
    st.bind(1, id);
    st.bind(2, songId);
    st.bind(3, point);
    if (!st.run()) {
        return std::nullopt;
    }
    return true;
}

std::optional<bool> PlayerStore::saveFriends(std::int64_t id, const std::string& version,
                                             const std::vector<Friend>& friends)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto known = existsLocked(id);
    if (!known || !*known) {
        return known;
    }
    Transaction tx(db_);
    if (!tx.begun()) {
        return std::nullopt;
    }
    // The old rows go first because the new ones reuse positions from 0 and would clash with the
    // primary key. An empty list therefore just clears the friends and still stores the version.
    Statement clear(db_.handle(), "DELETE FROM friends WHERE player_id = ?1");
    clear.bind(1, id);
    if (!clear.run()) {
        return std::nullopt;
    }
    std::int64_t position = 0;
    for (const Friend& f : friends) {
        Statement insert(db_.handle(), "INSERT INTO friends (player_id, position, openid, user_name, avatar) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, id);
        insert.bind(2, position++);
        insert.bind(3, f.openid);
        insert.bind(4, f.name);
        insert.bind(5, f.avatar);
        if (!insert.run()) {
            return std::nullopt;
        }
    }
    Statement stamp(db_.handle(), "INSERT INTO friend_versions (player_id, version) VALUES (?1, ?2) "
                                  "ON CONFLICT (player_id) DO UPDATE SET version = excluded.version");
    stamp.bind(1, id);
    stamp.bind(2, version);
    if (!stamp.run() || !tx.commit()) {
        return std::nullopt;
    }
    return true;
}

// Runs two queries over the same ranked set: one for the requested page, one for the asking
// player, whose place may lie outside that page. Skip 10 with limit 10 returns ranks 11 to 20.
std::optional<RankPage> PlayerStore::rank(const RankQuery& query)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Player> own =
        findLocked("SELECT " PLAYER_COLUMNS " FROM players WHERE id = ?1", query.playerId);
    if (!own) {
        return std::nullopt;
    }
    const std::string ranked = rankedSql(query.kind);
    RankPage page;

    const std::string pageSql = ranked + "SELECT " PLAYER_COLUMNS ", point, rank FROM ranked ORDER BY rank "
                                         "LIMIT ?4 OFFSET ?5";
    Statement list(db_.handle(), pageSql.c_str());
    bindRankParameters(list, query);
    list.bind(4, query.limit);
    list.bind(5, query.skip);
    while (list.step()) {
        RankEntry entry;
        entry.player = readPlayer(list);
        entry.point = list.columnInt(10);
        entry.rank = list.columnInt(11);
        page.entries.push_back(std::move(entry));
    }
    if (!list.ok()) {
        return std::nullopt;
    }

    const std::string ownSql = ranked + "SELECT point, rank FROM ranked WHERE id = ?1";
    Statement mine(db_.handle(), ownSql.c_str());
    bindRankParameters(mine, query);
    // Filled before the lookup, so a player absent from the ranking still gets their own data,
    // with point and rank left at 0.
    page.own.player = *own;
    if (mine.step()) {
        page.own.point = mine.columnInt(0);
        page.own.rank = mine.columnInt(1);
    }
    if (!mine.ok()) {
        return std::nullopt;
    }
    return page;
}

} // namespace scoreserver
