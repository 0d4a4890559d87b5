/*
 * Runs Manager's stored progress through its getters and setters: coins, lives, level, times,
 * daily rewards, achievements, rankings and the guest name. Some tests write a raw key into
 * UserDefault to imitate damaged data and then read it through Manager. Time comes from the test
 * driver's clock, so a test moves the clock first and then calls the method that reads it. The
 * expected values rely on each test starting from a fresh store, with 200 coins and 10 lives.
 */
#include "engine/platform/UserDefault.h"
#include "state/Manager.h"
#include "support/GameTest.h"

#include <cmath>
#include <ctime>

namespace {

using gametest::GameTest;

struct ManagerProgressTest : GameTest {
    // Local midnight plus hours on a calendar day, as wall milliseconds.
    void setDate(int year, int month, int day, int hour = 12)
    {
        // mktime expects years since 1900 and months from 0, so 10 March 2027 goes in as 127, 2,
        // 10. A negative tm_isdst lets it work out daylight saving for that date; a fixed 0 could
        // shift the hour in summer.
        std::tm parts{};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_isdst = -1;
        driver.clock().setWallMillis(static_cast<double>(std::mktime(&parts)) * 1000.0);
    }
};

TEST_F(ManagerProgressTest, FreshStoreReadsTheDefaults)
{
    EXPECT_EQ(Manager::getCoinNumber(), 200);
    EXPECT_EQ(Manager::getLifeNumber(), 10);
    EXPECT_EQ(Manager::getPlayerLevel(), 1);
    EXPECT_EQ(Manager::getPlayerExp(), 0);
    EXPECT_EQ(Manager::getGameRecord(5).score, 0);
    EXPECT_EQ(Manager::getGameRecord(5).stars, 0);
    EXPECT_DOUBLE_EQ(Manager::getLastNeedTime(), 900.0);
    EXPECT_TRUE(Manager::getIsFirstStartGame());
    EXPECT_FLOAT_EQ(Manager::getLevelSelectTableViewOffsetY(QzSongSortType::ALL), 1.0f);
    EXPECT_EQ(Manager::getLastLoginStatus(), LoginStatus::NONE);
    EXPECT_EQ(Manager::getFacebookFriendsList("42"), "{}");
}

TEST_F(ManagerProgressTest, CoinsLevelAndSpeedAlsoUpdateThePlayerRecord)
{
    Manager::setCoinNumber(350);
    EXPECT_EQ(Manager::getCoinNumber(), 350);
    EXPECT_EQ(Manager::getMyPlayerInfo().coin, 350);
    Manager::addCoinNumber(-400);
    EXPECT_EQ(Manager::getCoinNumber(), -50) << "nothing here bounds coins";
    Manager::addPlayerLevel(2);
    EXPECT_EQ(Manager::getMyPlayerInfo().level, 3);
    Manager::setGameChallengeSpeed(3250);
    EXPECT_FLOAT_EQ(Manager::getMyPlayerInfo().speed, 3250.0f);
    Manager::addPlayerExp(40);
    EXPECT_EQ(Manager::getPlayerExp(), 40);
    EXPECT_TRUE(Manager::useLife(2));
    EXPECT_EQ(Manager::getLifeNumber(), 10);
}

TEST_F(ManagerProgressTest, LivesRefillByWallClock)
{
    struct Case {
        int lives;
        double need;
        double later;
        int livesAfter;
        double needAfter;
    };
    // With 7 lives, 100 s to the next and 1100 s gone, one life comes at 100 s and another 900 s
    // later; the remaining 100 s leave 800 to wait. Refilling stops at 10 lives and puts the wait
    // back to 900, while 14 lives are neither cut nor raised.
    const Case cases[] = {
        {7, 100, 1100, 9, 800}, {8, 100, 100, 9, 900},    {8, 50, 100, 9, 850},
        {9, 10, 20, 10, 900},   {3, 100, 36000, 10, 900}, {14, 100, 5000, 14, 900},
    };
    for (const Case& c : cases) {
        // The clock runs on from case to case, so each case needs its own start.
        const double start = Manager::GetCurrentTime();
        Manager::setLifeNumber(c.lives);
        Manager::setLastNeedTime(c.need);
        Manager::setLastTime(start);
        driver.clock().advanceSeconds(c.later);
        Manager::calculateTime();
        EXPECT_EQ(Manager::getLifeNumber(), c.livesAfter) << c.lives << " lives, " << c.later << " s";
        EXPECT_NEAR(Manager::getLastNeedTime(), c.needAfter, 1e-6)
            << c.lives << " lives, " << c.later << " s";
        // The stored time has to move up to now, or the next call would count the same seconds
        // again.
        EXPECT_NEAR(Manager::getLastTime(), start + c.later, 1e-3);
    }
}

TEST_F(ManagerProgressTest, TimeValuesAreDecimalTextWithSixteenPlaces)
{
    Manager::setLastNeedTime(900.0);
    EXPECT_EQ(engine::UserDefault::getInstance().getString("__last__need__time__key__"),
              "900.0000000000000000");
    // Text that can't be read as a number gives the default of 900 s.
    engine::UserDefault::getInstance().setString("__last__need__time__key__", "not a number");
    EXPECT_DOUBLE_EQ(Manager::getLastNeedTime(), 900.0);
}

TEST_F(ManagerProgressTest, DailyRewardStreakFollowsTheCalendar)
{
    setDate(2027, 3, 10);
    EXPECT_EQ(Manager::getCurContinuousDailyRewardDay(), 0) << "first opening stores the date";
    setDate(2027, 3, 11);
    EXPECT_EQ(Manager::getCurContinuousDailyRewardDay(), 1);
    EXPECT_TRUE(Manager::signInDailyRewardDay());
    EXPECT_EQ(Manager::getCoinNumber(), 300);
    EXPECT_FALSE(Manager::signInDailyRewardDay()) << "once a day";
    setDate(2027, 3, 12);
    EXPECT_EQ(Manager::getDailyRewardDayAwardCoinNumber(0), 200);
    EXPECT_TRUE(Manager::signInDailyRewardDay());
    setDate(2027, 3, 14);
    EXPECT_EQ(Manager::getCurContinuousDailyRewardDay(), 1) << "a missed day starts again";

    for (int year : {2027, 2028}) { // 2028 is a leap year: 31 December is day 365
        // Sets the streak directly, so the turn of the year can be tested without four sign-ins.
        // The update on 31 December marks that day as seen; 1 January then counts as the next day
        // and 4 becomes 5, although the day of the year falls back to 0.
        Manager::setDailyRewardDay(4);
        setDate(year, 12, 31);
        Manager::updateDateReward();
        setDate(year + 1, 1, 1);
        EXPECT_EQ(Manager::getCurContinuousDailyRewardDay(), 5) << year;
        setDate(year + 1, 1, 2);
        EXPECT_EQ(Manager::getCurContinuousDailyRewardDay(), 1) << year;
    }
}

TEST_F(ManagerProgressTest, AchievementsSpeedRankingAndFlags)
{
    // A fresh store already reads 0 here, so setting 0 must leave the write count alone.
    const uint64_t writes = engine::UserDefault::getInstance().writeCount();
    Manager::setAchievementCollectNumber(AchievementType::BUY_LIFE, 0);
    EXPECT_EQ(engine::UserDefault::getInstance().writeCount(), writes) << "an unchanged value is not written";
    Manager::addAchievementCollectNumber(AchievementType::BUY_LIFE, 3);
    Manager::addAchievementCollectNumber(AchievementType::BUY_LIFE, 2);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::BUY_LIFE), 5);
    EXPECT_EQ(Manager::getAchievementCollectNumber(AchievementType::NONE), 0);
    Manager::addAchievementCurLevel(AchievementType::BUY_LIFE, 1);
    EXPECT_EQ(Manager::getAchievementCurLevel(AchievementType::BUY_LIFE), 1);

    EXPECT_EQ(Manager::getSpeedRankingInfo(3), SpeedRankingInfo());
    SpeedRankingInfo entry;
    entry.number = 4;
    entry.name = "Ann";
    entry.picturePath = "/tmp/p.png";
    entry.speed = 3250;
    Manager::setSpeedRankingInfo(3, entry);
    EXPECT_EQ(Manager::getSpeedRankingInfo(3), entry);
    // The speed is stored as a float but read back as an int, so 12.75 loses its fraction.
    engine::UserDefault::getInstance().setFloat("__speed__ranking__info__speed__index__3__key__", 12.75f);
    EXPECT_EQ(Manager::getSpeedRankingInfo(3).speed, 12);
    // None of these fits an int, and C++ leaves such a conversion undefined. The getter must deal
    // with them before it casts; zero or either end of the int range is accepted.
    for (const float damaged : {std::nanf(""), 1e20f, -1e20f}) {
        engine::UserDefault::getInstance().setFloat("__speed__ranking__info__speed__index__3__key__",
                                                    damaged);
        const int speed = Manager::getSpeedRankingInfo(3).speed; // read safely, no undefined conversion
        EXPECT_TRUE(speed == 0 || speed == 2147483647 || speed == -2147483647 - 1) << speed;
    }

    Manager::setGameRecrod(7, Record(1234, 4));
    EXPECT_EQ(Manager::getGameRecord(7).score, 1234);
    EXPECT_EQ(Manager::getGameRecord(7).stars, 4);
    Manager::setIsFavorite(7, true);
    EXPECT_TRUE(Manager::getIsFavorite(7));
    EXPECT_TRUE(Manager::getIsUnlockSong(99));
    engine::UserDefault::getInstance().setInt("__last__login_status__key__", 2);
    EXPECT_EQ(Manager::getLastLoginStatus(), LoginStatus::NONE) << "2 is not a login kind";
}

TEST_F(ManagerProgressTest, GuestNameHasMonthDayTwoDigitsAndALetter)
{
    setDate(2027, 6, 5);
    for (int i = 0; i < 20; ++i) {
        const std::string name = Manager::getUerName();
        // Stops the test on a wrong length, because the checks below index up to name[10]. The 11
        // characters are "user", 06, 05, two digits and a letter.
        ASSERT_EQ(name.size(), 11u) << name;
        EXPECT_EQ(name.substr(0, 8), "user0605");
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[8])) &&
                    std::isdigit(static_cast<unsigned char>(name[9])));
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(name[10])));
    }
    EXPECT_TRUE(driver.logs().contains("0605"));
}

} // namespace
