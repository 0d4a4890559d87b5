/*
 * Tracks the sign-in and requests the top ten through JniManager. login() only asks the host to
 * sign in; loginSuccess() records the result and sends a request. Each request sets a flag that
 * takeFreshListStart() hands out once.
 */
#include "platform/LeaderboardManager.h"

#include "platform/JniManager.h"

LeaderboardManager* LeaderboardManager::getInstance()
{
    static LeaderboardManager instance;
    return &instance;
}

void LeaderboardManager::resetInstance()
{
    getInstance()->signedIn_ = false;
    getInstance()->freshListPending_ = false;
}

void LeaderboardManager::login(Platform platform)
{
    if (platform == Platform::GamesService || platform == Platform::GamesServiceAlternate) {
        JniManager().GPLogin();
    }
}

void LeaderboardManager::loginSuccess()
{
    // Set first, since the request below returns at once while signed out.
    signedIn_ = true;
    getTopTenSpeedPlayerInLeaderboard();
}

void LeaderboardManager::getTopTenSpeedPlayerInLeaderboard()
{
    if (!signedIn_) {
        return;
    }
    // Set before the call, so entries the host sends while still inside it already count as the
    // new answer.
    freshListPending_ = true;
    JniManager().getTopTenSpeedPlayerInLeaderboard();
}

bool LeaderboardManager::takeFreshListStart()
{
    const bool fresh = freshListPending_;
    freshListPending_ = false;
    return fresh;
}
