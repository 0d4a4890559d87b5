// Stored progress and the player economy.
#include "state/ManagerState.h"

#include "state/ManagerSeams.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

using manager_detail::state;

namespace {

// getLastNeedTime repeats this value as its default text, so change both together.
constexpr double kSecondsPerLife = 900.0;
// Waiting refills lives only up to this count, which is also the default in getLifeNumber.
constexpr int kLivesRefillBelow = 10;

engine::UserDefault& store()
{
    return engine::UserDefault::getInstance();
}

// Keys with "%d" put a decimal integer in place.
std::string key(const std::string& pattern, int value)
{
    // Fills the first placeholder only: "_r_h_s_l_%d_" with 7 gives "_r_h_s_l_7_". The finished
    // keys name saved data, so changing a pattern loses what players have stored under it.
    const size_t at = pattern.find("%d");
    return at == std::string::npos ? pattern
                                   : pattern.substr(0, at) + std::to_string(value) + pattern.substr(at + 2);
}

// Time values are stored as decimal text, independent of the locale.
std::string formatSeconds(double seconds)
{
    // The classic locale guarantees a decimal point and no digit grouping, which parseSeconds
    // relies on. 900 is written as "900.0000000000000000".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(16);
    out << seconds;
    return out.str();
}

// Text that does not begin with a number, such as an empty string, gives the fallback.
double parseSeconds(const std::string& text, double fallback)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value)) {
        return fallback;
    }
    return value;
}

// Drops the fraction; a damaged value (not finite, out of range) reads safely.
int truncateToInt(float value)
{
    // Converting infinity or NaN to int is undefined behaviour, so both become 0 first.
    if (!std::isfinite(value)) {
        return 0;
    }
    // Clamped as double because a float cannot hold 2147483647 exactly; it would round up to
    // 2147483648, which no longer fits an int.
    const double clamped = std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0);
    return static_cast<int>(clamped);
}

// Takes the year as the clock gives it: 100 means 2000, a leap year, while 0 means 1900, which is
// not.
bool isLeapYear(int yearsSince1900)
{
    const int year = yearsSince1900 + 1900;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

PlayerInfo Manager::getMyPlayerInfo()
{
    return state().myPlayerInfo;
}
// Replaces the record in memory only; the stored coins and level stay as they are, and nothing is
// uploaded.
void Manager::setMyPlayerInfo(PlayerInfo info)
{
    state().myPlayerInfo = std::move(info);
}

int Manager::getCoinNumber()
{
    return store().getInt("_c_n_", 200);
}

// The record in memory changes before the upload, so getMyPlayerInfo already answers the new
// amount when uploadMyInfo runs.
void Manager::setCoinNumber(int coins)
{
    state().myPlayerInfo.coin = coins;
    manager_detail::seams().uploadMyInfo();
    store().setInt("_c_n_", coins);
}

// A negative n takes coins away. The balance is not checked here, so that is up to the caller.
void Manager::addCoinNumber(int n)
{
    setCoinNumber(getCoinNumber() + n);
}

int Manager::getPlayerLevel()
{
    return store().getInt("_p_l_", 1);
}

// Same order as setCoinNumber: memory, upload, store. EXP and level rewards are not touched.
void Manager::setPlayerLevel(int level)
{
    state().myPlayerInfo.level = level;
    manager_detail::seams().uploadMyInfo();
    store().setInt("_p_l_", level);
}

void Manager::addPlayerLevel(int n)
{
    setPlayerLevel(getPlayerLevel() + n);
}

int Manager::getPlayerExp()
{
    return store().getInt("_p_e_", 0);
}
// Unlike coins and level, EXP is neither copied into the player record nor uploaded.
void Manager::setPlayerExp(int exp)
{
    store().setInt("_p_e_", exp);
}
void Manager::addPlayerExp(int n)
{
    setPlayerExp(getPlayerExp() + n);
}

int Manager::getLifeNumber()
{
    return store().getInt("_l_n_", 10);
}
// Sets no upper limit; calculateTime also leaves a count above 10 alone.
void Manager::setLifeNumber(int lives)
{
    store().setInt("_l_n_", lives);
}
void Manager::addLifeNumber(int n)
{
    setLifeNumber(getLifeNumber() + n);
}

bool Manager::useLife(int)
{
    return true;
}

double Manager::GetCurrentTime()
{
    // Whole seconds plus whole milliseconds.
    const double millis = std::floor(engine::Clock::current().wallMillis());
    // 1234567.8 ms is first cut to 1234567 and then gives 1234 + 0.567 seconds.
    return std::floor(millis / 1000.0) + std::fmod(millis, 1000.0) / 1000.0;
}

// 0 stands for no earlier time, and calculateTime starts the timer on it.
double Manager::getLastTime()
{
    return parseSeconds(store().getString("__last__time__key__", "0"), 0.0);
}
void Manager::setLastTime(double seconds)
{
    store().setString("__last__time__key__", formatSeconds(seconds));
}
// The seconds that were left until the next life at the moment getLastTime names, not as of now.
double Manager::getLastNeedTime()
{
    return parseSeconds(store().getString("__last__need__time__key__", "900"), kSecondsPerLife);
}
void Manager::setLastNeedTime(double seconds)
{
    store().setString("__last__need__time__key__", formatSeconds(seconds));
}

// Credits the lives earned since the last call and saves the rest of the wait. With 3 lives, 100 s
// left and 2000 s gone, remain is -1900; that makes floor(1900 / 900) + 1 = 3 intervals, so lives
// become 6 and remain -1900 + 2700 = 800 s.
void Manager::calculateTime()
{
    const double last = getLastTime();
    const double now = GetCurrentTime();
    if (last == 0.0) {
        setLastNeedTime(kSecondsPerLife);
    } else if (getLifeNumber() < kLivesRefillBelow) {
        double remain = getLastNeedTime() - (now - last);
        // Whole intervals at once: a long absence must not loop per life.
        if (remain <= 0.0) {
            // The added 1 is the interval that has just run out: at a remain of exactly 0 it gives
            // one life and a fresh 900 s.
            const double intervals = std::floor(-remain / kSecondsPerLife) + 1.0;
            const int missing = kLivesRefillBelow - getLifeNumber();
            // The smaller value is chosen while still a double, since after a very long gap the
            // interval count might not fit an int. It also stops the refill at 10.
            addLifeNumber(static_cast<int>(std::min(intervals, static_cast<double>(missing))));
            remain += intervals * kSecondsPerLife;
        }
        // At full lives no wait runs, so the timer goes back to a whole interval.
        if (getLifeNumber() >= kLivesRefillBelow) {
            setLifeNumber(kLivesRefillBelow);
            setLastNeedTime(kSecondsPerLife);
        } else {
            // If the clock was set back, now - last is negative and remain grows; the cap keeps
            // the wait at 900 s or less.
            setLastNeedTime(std::min(remain, kSecondsPerLife));
        }
    } else {
        setLastNeedTime(kSecondsPerLife);
    }
    // Every branch must end here, or the next call would count the same stretch of time again.
    setLastTime(now);
}

// Score and stars have separate keys; a song without a record reads as 0 and 0.
Record Manager::getGameRecord(int song)
{
    return Record(store().getInt(key("_r_h_s_l_%d_", song), 0), store().getInt(key("_r_s_n_l_%d_", song), 0));
}

// Overwrites without comparing, so the caller must decide whether the new result is better.
void Manager::setGameRecrod(int song, Record record)
{
    store().setInt(key("_r_h_s_l_%d_", song), record.score);
    store().setInt(key("_r_s_n_l_%d_", song), record.stars);
}

int Manager::getGameChallengeSpeed()
{
    return store().getInt("_c_g_s_", 0);
}

// Also updates the speed in the player record, but starts no upload.
void Manager::setGameChallengeSpeed(int speed)
{
    state().myPlayerInfo.speed = static_cast<float>(speed);
    store().setInt("_c_g_s_", speed);
}

// Each field has its own key with the index in it. An unsaved place reads as zeros and empty
// strings.
SpeedRankingInfo Manager::getSpeedRankingInfo(int index)
{
    SpeedRankingInfo info;
    info.number = store().getInt(key("__speed__ranking__info__number__index__%d__key__", index), 0);
    info.name = store().getString(key("__speed__ranking__info__name__index__%d__key__", index), "");
    info.picturePath =
        store().getString(key("__speed__ranking__info__picture__path__index__%d__key__", index), "");
    // The speed is stored as a float, so it needs the checked conversion back to int.
    info.speed =
        truncateToInt(store().getFloat(key("__speed__ranking__info__speed__index__%d__key__", index), 0.0f));
    return info;
}

void Manager::setSpeedRankingInfo(int index, SpeedRankingInfo info)
{
    store().setInt(key("__speed__ranking__info__number__index__%d__key__", index), info.number);
    store().setString(key("__speed__ranking__info__name__index__%d__key__", index), info.name);
    store().setString(key("__speed__ranking__info__picture__path__index__%d__key__", index),
                      info.picturePath);
    store().setFloat(key("__speed__ranking__info__speed__index__%d__key__", index),
                     static_cast<float>(info.speed));
}

bool Manager::getIsUnlockSong(int)
{
    return true;
}
void Manager::unlockSong(int song)
{
    store().setBool(key("_i_u_s_i_%d_", song), true);
}
bool Manager::getIsFavorite(int song)
{
    return store().getBool(key("_i_f_s_%d_", song), false);
}
void Manager::setIsFavorite(int song, bool favourite)
{
    store().setBool(key("_i_f_s_%d_", song), favourite);
}
int Manager::getLastPlaySoundIndex()
{
    return store().getInt("__last__play__sound__index__key__", 0);
}
void Manager::setLastPlaySoundIndex(int song)
{
    store().setInt("__last__play__sound__index__key__", song);
}

// Answers 1.0 for a sort type with no saved offset.
float Manager::getLevelSelectTableViewOffsetY(QzSongSortType type)
{
    return store().getFloat(
        key("__levelselect__tableview__offset__y__type__%d__key__", static_cast<int>(type)), 1.0f);
}

void Manager::setLevelSelectTableViewOffsetY(QzSongSortType type, float offsetY)
{
    store().setFloat(key("__levelselect__tableview__offset__y__type__%d__key__", static_cast<int>(type)),
                     offsetY);
}

// The enum's number is part of the key, so renumbering AchievementType would attach saved progress
// to other achievements.
int Manager::getAchievementCurLevel(AchievementType type)
{
    if (type == AchievementType::NONE) {
        return 0;
    }
    return store().getInt(key("_a_t_%d_l_", static_cast<int>(type)), 0);
}

void Manager::setAchievementCurLevel(AchievementType type, int n)
{
    store().setInt(key("_a_t_%d_l_", static_cast<int>(type)), n);
}

void Manager::addAchievementCurLevel(AchievementType type, int n)
{
    setAchievementCurLevel(type, getAchievementCurLevel(type) + n);
}

int Manager::getAchievementCollectNumber(AchievementType type)
{
    if (type == AchievementType::NONE) {
        return 0;
    }
    return store().getInt(key("_a_t_%d_c_n_", static_cast<int>(type)), 0);
}

// Skips the store when the number is unchanged, which saves a write.
void Manager::setAchievementCollectNumber(AchievementType type, int n)
{
    if (n == getAchievementCollectNumber(type)) {
        return;
    }
    store().setInt(key("_a_t_%d_c_n_", static_cast<int>(type)), n);
}

void Manager::addAchievementCollectNumber(AchievementType type, int n)
{
    setAchievementCollectNumber(type, getAchievementCollectNumber(type) + n);
}

// Stays true until setIsNotFirstStartGame has been called once.
bool Manager::getIsFirstStartGame()
{
    return store().getBool("__is__first__start__game__key__", true);
}
void Manager::setIsNotFirstStartGame()
{
    store().setBool("__is__first__start__game__key__", false);
}
bool Manager::getIsShowComment()
{
    return store().getBool("__is__show__comment__key__", false);
}
void Manager::setIsShowComment()
{
    store().setBool("__is__show__comment__key__", true);
}

LoginStatus Manager::getLastLoginStatus()
{
    // The numbers 1 and 3 must match what setLastLoginStatus writes for THIRD and QUICK, or a
    // saved login would read back as NONE.
    const int value = store().getInt("__last__login_status__key__", 0);
    // A stored value outside the known kinds counts as not signed in.
    return value == 1 ? LoginStatus::THIRD : value == 3 ? LoginStatus::QUICK : LoginStatus::NONE;
}

void Manager::setLastLoginStatus(LoginStatus status)
{
    store().setInt("__last__login_status__key__", static_cast<int>(status));
}

int Manager::getCurrentShowAppIndex()
{
    return store().getInt("__apps__current__app__index__key__", 0);
}
void Manager::setCurrentShowAppIndex(int index)
{
    store().setInt("__apps__current__app__index__key__", index);
}

std::pair<int, int> Manager::getCurrentDate()
{
    const engine::LocalDate today = engine::Clock::current().localDate();
    return {today.dayOfYear, today.year};
}

// Gives {0, 0} when no date has been saved, which getCurContinuousDailyRewardDay takes as a new
// player.
std::pair<int, int> Manager::getDateReward()
{
    return {store().getInt("__day__of__date__key__", 0), store().getInt("__year__of__date__key__", 0)};
}

void Manager::updateDateReward()
{
    const auto [day, year] = getCurrentDate();
    store().setInt("__day__of__date__key__", day);
    store().setInt("__year__of__date__key__", year);
}

int Manager::getDailyRewardDay()
{
    return store().getInt("__daily__reward__day__key__", 0);
}
void Manager::setDailyRewardDay(int day)
{
    store().setInt("__daily__reward__day__key__", day);
}

// Answers the streak day that can be claimed now, or 0 for none. Today already recorded gives 0,
// yesterday gives the saved streak plus 1, and any other date starts over at 1.
int Manager::getCurContinuousDailyRewardDay()
{
    const auto [storedDay, storedYear] = getDateReward();
    const auto [today, year] = getCurrentDate();
    if (storedYear == year && storedDay == today) {
        return 0;
    }
    // Days count from 0, so a year ends on day 364, or 365 in a leap year. That lets day 364 of
    // 2023 followed by day 0 of 2024 continue the streak.
    const int lastDayOfStoredYear = isLeapYear(storedYear) ? 365 : 364;
    const bool nextDay = (storedYear == year && storedDay + 1 == today) ||
                         (year == storedYear + 1 && storedDay == lastDayOfStoredYear && today == 0);
    if (nextDay) {
        return getDailyRewardDay() + 1;
    }
    // For a new player today's date is saved without a reward, so this getter can write. The next
    // day then counts as consecutive and gives 0 + 1 = day 1.
    if (storedDay == 0 && storedYear == 0) {
        updateDateReward();
        return 0;
    }
    return 1;
}

// A day of 0 or less means the one claimable now. Day 3 is worth 300 coins, and 0 comes back when
// nothing can be claimed.
int Manager::getDailyRewardDayAwardCoinNumber(int day)
{
    return 100 * (day > 0 ? day : getCurContinuousDailyRewardDay());
}

bool Manager::signInDailyRewardDay()
{
    // Read once before any write, because after updateDateReward the same call would answer 0.
    const int day = getCurContinuousDailyRewardDay();
    if (day <= 0) {
        return false;
    }
    // Paid and marked as claimed at once, so a kill cannot pay it twice.
    engine::UserDefault::WriteGroup claim(store());
    addCoinNumber(100 * day);
    setDailyRewardDay(day);
    updateDateReward();
    return true;
}

std::string Manager::getUerName()
{
    const engine::LocalDate today = engine::Clock::current().localDate();
    char date[32];
    // The month counts from 0, hence the + 1: month 2, day 9 gives "0309". The remainders keep
    // both numbers to two digits.
    std::snprintf(date, sizeof date, "%02d%02d", (today.month + 1) % 100, today.dayOfMonth % 100);
    engine::log("%s", date);
    const long r = ::lrand48() % 52; // the 48-bit generator seeded at launch
    // 0 to 25 map to codes 65 to 90, "A" to "Z", and 26 to 51 map to 97 to 122, "a" to "z".
    const char letter = static_cast<char>(r < 26 ? r + 65 : r + 71);
    // A finished name looks like "user030947k". Nothing here checks that it is unique.
    std::string name = "user";
    name += date;
    name += static_cast<char>('0' + engine::randomInt(0, 9));
    name += static_cast<char>('0' + engine::randomInt(0, 9));
    name += letter;
    return name;
}
