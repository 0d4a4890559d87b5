#pragma once

#include "records/AchievementInfo.h"
#include "records/BattleInfo.h"
#include "records/FacebookInfo.h"
#include "records/GameOverInfo.h"
#include "records/GameTypes.h"
#include "records/LanguageStruct.h"
#include "records/PianoScore.h"
#include "records/PlayerInfo.h"
#include "records/PlayerLevel.h"
#include "records/Record.h"
#include "records/SongBasicInfo.h"
#include "records/SpeedRankingInfo.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Node;
}

// The game's one place of shared state: static functions over state that
// lives for the whole run. Getters read the key-value store on every call
// and setters write at once. Main thread only.
class Manager {
public:
    Manager() = delete;

    // --- scene switching and hand-over ---
    static void goScene(QzSceneManage id);
    static void goGameScene(int song);
    static void goChallengeGameScene();
    static void goBattleGameScene(BattleGameInfo info);
    static void goEndScene(GameOverInfo info);
    static void goBattleEndScene();
    static int getLastFunctionScene();
    static GameModel getGameModel();
    static int getCurGameSongIndex();
    static int getCurRankSongIndex();
    static void setCurRankSongIndex(int song);
    static GameOverInfo getEndGameInfo();
    static BattleGameInfo getBattleGameInfo();
    static void setBattleEndInfo(BattleEndInfo info);
    static BattleEndInfo getBattleEndInfo();

    // --- home click (the application went to the background) ---
    // One listener slot. An owner given here must match for the remove to
    // clear it, so a leaving screen cannot wipe its successor's listener.
    static void addHomeClickListener(std::function<void()> listener, const void* owner = nullptr);
    static void removeHomeClickListener(const void* owner = nullptr);
    static void homeClick();

    // --- toast and spinner ---
    // A toast of the key's translation on the running scene.
    static void displayMessage(const std::string& key);
    static void showLoading(engine::Node* parent = nullptr);
    static void hideLoading();

    // --- login state ---
    static LoginStatus getLoginStatus();
    static void setLoginStatus(LoginStatus status);
    static FacebookInfo getLoginFacebook();
    static void setLoginFacebook(FacebookInfo info);
    static std::string getFacebookFriendsList(std::string userId);
    static void setFacebookFriendsList(std::string userId, std::string json);

    // --- questions to the host ---
    static bool isConnectInternet();
    static void inviteFriend();
    static std::string getUniqueIdentifier();
    // The host's country code, with "HK", "TW" and "MO" given as "CN".
    static std::string getCountryCode();

    // --- player record, coins, level, EXP ---
    static PlayerInfo getMyPlayerInfo();
    static void setMyPlayerInfo(PlayerInfo info);
    static int getCoinNumber();
    static void setCoinNumber(int coins);
    static void addCoinNumber(int n);
    static int getPlayerLevel();
    static void setPlayerLevel(int level);
    static void addPlayerLevel(int n);
    static int getPlayerExp();
    static void setPlayerExp(int exp);
    static void addPlayerExp(int n);

    // --- lives ---
    static int getLifeNumber();
    static void setLifeNumber(int lives);
    static void addLifeNumber(int n);
    static bool useLife(int n);
    static void calculateTime();
    static double getLastNeedTime();
    static double getLastTime();
    static void setLastTime(double seconds);
    static void setLastNeedTime(double seconds);
    // Wall-clock seconds since 1970, millisecond resolution.
    static double GetCurrentTime();

    // --- songs and records ---
    static Record getGameRecord(int song);
    static void setGameRecrod(int song, Record record);
    static int getGameChallengeSpeed();
    static void setGameChallengeSpeed(int speed);
    static SpeedRankingInfo getSpeedRankingInfo(int index);
    static void setSpeedRankingInfo(int index, SpeedRankingInfo info);
    static bool getIsUnlockSong(int song);
    static void unlockSong(int song);
    static bool getIsFavorite(int song);
    static void setIsFavorite(int song, bool favourite);
    static int getLastPlaySoundIndex();
    static void setLastPlaySoundIndex(int song);
    static float getLevelSelectTableViewOffsetY(QzSongSortType type);
    static void setLevelSelectTableViewOffsetY(QzSongSortType type, float offsetY);

    // --- achievements ---
    static int getAchievementCurLevel(AchievementType type);
    static void setAchievementCurLevel(AchievementType type, int n);
    static void addAchievementCurLevel(AchievementType type, int n);
    static int getAchievementCollectNumber(AchievementType type);
    static void setAchievementCollectNumber(AchievementType type, int n);
    static void addAchievementCollectNumber(AchievementType type, int n);

    // --- flags ---
    static bool getIsFirstStartGame();
    static void setIsNotFirstStartGame();
    static bool getIsShowComment();
    static void setIsShowComment();
    static LoginStatus getLastLoginStatus();
    static void setLastLoginStatus(LoginStatus status);
    static int getCurrentShowAppIndex();
    static void setCurrentShowAppIndex(int index);

    // --- daily reward ---
    static int getCurContinuousDailyRewardDay();
    static int getDailyRewardDayAwardCoinNumber(int day);
    static bool signInDailyRewardDay();
    static int getDailyRewardDay();
    static void setDailyRewardDay(int day);
    // (day of year 0..365, years since 1900)
    static std::pair<int, int> getDateReward();
    static void updateDateReward();
    static std::pair<int, int> getCurrentDate();

    // A new random guest name: "user", month and day, two digits, a letter.
    static std::string getUerName();

    // --- tables and languages ---
    static void initGameData();
    static void initGameDataLanguage();
    static MyLanguageType getCurrentLanguage();
    static void setCurrentLanguage(MyLanguageType language);
    static const LanguageStruct& getLanguageStruct();
    static std::string getLanguageText(std::string key, std::map<std::string, std::string> table);
    static SongBasicInfo getSongInfo(int index);
    static std::vector<SongBasicInfo> getSongBaseInfos(int level);
    static int getSongCount();
    static PlayerLevel getPlayerLevelInfo(int level);
    static PianoScoreIndividuality getPianoScoreIndividuality(int index);
    static AchievementInfo getAchievementInfo(AchievementType type);
    static std::vector<AchievementInfo> getAchievementInfos();
    static std::string getCountryFlagFile(std::string code);
    // Puts one number where a table text holds "%d" (or "%i"); every other
    // character stays as written, so a stray "%" or "%s" cannot misbehave.
    static std::string formatWithNumber(const std::string& text, int value);

    // --- sounds and the piano note queue ---
    static bool getIsOpenSoundEffect();
    static void setOpenSoundEffect(bool on);
    static int playSoundEffect(QzSoundEffect effect, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                               float gain = 1.0f);
    static int playSoundEffect(std::string file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                               float gain = 1.0f);
    static void stopSoundEffect(unsigned id);
    static void preloadEffect(std::string file);
    static int playPianoSoundEffect(std::string file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    static std::string getWillPlayPianoSound();
    // Plays every queued note at this gain and empties the queue; after a
    // drain between frames only what is left of the frame's two notes.
    static void drainPianoSounds(float gain);
    // For input handled between frames: starts queued notes at once, in
    // their order, as long as the coming frame has notes left to start.
    static void drainPianoSoundsBetweenFrames(float gain);
    static void clearPianoSounds();
    static void playButtonClickSoundEffect();
};
