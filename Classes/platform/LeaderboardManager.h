#pragma once

// The speed challenge's leaderboard on the host's games service: signs in
// and asks for the ten best speeds, which the host's callbacks store.
class LeaderboardManager {
public:
    // Both values mean the host's games service.
    enum class Platform { GamesService = 0, GamesServiceAlternate = 1 };

    static LeaderboardManager* getInstance();
    // Back to the first-use state: signed out, no list expected.
    static void resetInstance();

    void login(Platform platform);
    // The host reported a successful sign-in.
    void loginSuccess();
    void getTopTenSpeedPlayerInLeaderboard();
    bool isSignedIn() const { return signedIn_; }

    // True once for the first entry after each top-ten request: the host's
    // answer replaces the whole stored list, so rows it no longer sends go.
    bool takeFreshListStart();

private:
    bool signedIn_ = false;
    bool freshListPending_ = false;
};
