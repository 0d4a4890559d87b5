/*
 * Plain scoped enums, used by records such as AchievementInfo and LanguageStruct in place of bare
 * numbers. Each name has its number written out, so adding or reordering names does not shift the
 * others. A cast from int does not check that the number has a name.
 */
#pragma once

// Ids and kinds shared across the game. Values are stored and sent as
// they stand, so they never change.

enum class QzSceneManage {
    GAME = 0,
    MAIN_SCENE = 1,
    // Keeps 2 taken between MAIN_SCENE and REWARD.
    UNUSED = 2,
    REWARD = 3,
    SETTINGS = 4,
    END = 5,
    MORE_GAME = 6,
    CHALLENGE_GAME = 7,
    START = 8,
    BATTLE_GAME = 9,
    BATTLE_END = 10,
    BATTLE = 11,
};

enum class GameModel { NORMAL = 0, CHALLENGE = 1, BATTLE = 2 };

// The value 2 has no name here, so the numbers cannot be treated as a gapless range.
enum class LoginStatus { NONE = 0, THIRD = 1, QUICK = 3 };

enum class QzInternetState { SUCCESS = 0, NO_NETWORK = 1, SERVER_FAILURE = 2 };

enum class QzSongSortType { ALL = 0, COIN = 1, FAVORITE = 2, UNLOCKED = 3 };

// The real kinds run from 3 to 12; 1 and 2 have no name.
enum class AchievementType {
    NONE = 0,
    WATCH_VIDEO = 3,
    BUY_COIN = 4,
    STAR_NUMBER = 5,
    CROWN_NUMBER = 6,
    CONTINUE_GAME = 7,
    USER_COIN_UNLOCK_SONGS = 8,
    BUY_LIFE = 9,
    COLLECT_COIN = 10,
    BATTLE_WIN_TIMES = 11,
    BATTLE_WIN_COIN = 12,
};

enum class RankAreaType { FRIENDS = 0, GLOBAL = 1 };

enum class RankSongType { CROWN_AND_STAR = 0, SPEED = 1, SONG = 2 };

enum class MyLanguageType {
    NONE = 0,
    SIMPLIFIED_CHINESE = 1,
    TRADITIONAL_CHINESE = 2,
    ENGLISH = 3,
    SPANISH = 4,
    RUSSIAN = 5,
    PORTUGUESE = 6,
    GERMAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    FRENCH = 10,
    ITALIAN = 11,
    ARABIC = 12,
};

enum class QzSoundEffect {
    BUTTON_CLICK = 0,
    END_GET_STAR = 1,
    END_NEW_RECORD = 2,
    END_SCORE_APPEAR = 3,
    END_UPGRADE = 4,
    GAME_BONUS_TIME = 5,
};

enum class QzMusic { HOME_BG = 0, LEVEL_SELECT_BG = 1 };
