#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace games {

// One run on the speed leaderboard.
struct SpeedEntry {
    std::string name;
    int32_t speed = 0;       // thousandths of tiles per second
    std::string picturePath; // a local picture file, "" for none

    bool operator==(const SpeedEntry& o) const
    {
        return name == o.name && speed == o.speed && picturePath == o.picturePath;
    }
};

// The games service of the desktop: sign-in always succeeds and the
// leaderboard is the local player's own best challenge speeds, kept in a
// small table in the writable path. Answers reach the game through the
// host's native callbacks, as a phone's games service would send them.
class LocalGamesService {
public:
    static constexpr const char* kDefaultFileName = "games_service_speeds.json";
    static constexpr size_t kTopCount = 10;

    explicit LocalGamesService(std::string fileName = kDefaultFileName);

    // Signs in and reports success through "loginSuccess".
    void signIn();
    bool isSignedIn() const { return signedIn_; }
    // While signed in, sends each of the top ten (best first) through
    // "setPlayerInfo", numbered from 1, then the picture of each entry that has
    // one through "setPlayerPictureFilePath". Signed out, nothing is sent.
    void requestTopTen();

    // Keeps the run when it is among the ten best; the table is saved at once.
    void recordSpeed(const std::string& name, int32_t speed);
    // The stored table, best first; a missing or damaged file gives none.
    std::vector<SpeedEntry> topTen() const;

private:
    bool save(const std::vector<SpeedEntry>& entries) const;

    std::string fileName_;
    bool signedIn_ = false;
};

} // namespace games
