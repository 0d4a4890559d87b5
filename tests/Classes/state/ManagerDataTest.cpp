/*
 * Checks what the getters of Manager return from the game's data tables: languages, songs,
 * achievements, levels, country flags and click notes. The fixture stores a language and then
 * calls initGameData, which fills the state shared by the getters. Much of the work is on the
 * edges, such as a missing key, an index past the end or a table that is not there, where a getter
 * must give a fallback and not fail. The last tests choose the language from the device and the
 * host, then load with no tables to be found.
 */
#include "engine/platform/UserDefault.h"
#include "plugins/host/TestHost.h"
#include "state/Manager.h"
#include "support/GameTest.h"

namespace {

using gametest::GameTest;

struct ManagerDataTest : GameTest {
    void SetUp() override
    {
        GameTest::SetUp();
        // With a language already stored the device's locale plays no part, so the expected texts
        // do not depend on the machine. Tests that want the choice made anew write 0 to this key.
        engine::UserDefault::getInstance().setInt("__current__language__key__",
                                                  static_cast<int>(MyLanguageType::ENGLISH));
        Manager::initGameData();
    }
};

TEST_F(ManagerDataTest, LanguageTableGivesLanguagesFontAndTexts)
{
    const LanguageStruct language = Manager::getLanguageStruct();
    EXPECT_EQ(language.languages,
              (std::vector<MyLanguageType>{MyLanguageType::ENGLISH, MyLanguageType::FRENCH}));
    EXPECT_EQ(language.languageNames, (std::vector<std::string>{"English", "Français"}));
    EXPECT_EQ(language.fontName, "NotoSans-Regular.ttf");
    EXPECT_FLOAT_EQ(language.fontScale, 1.0f);
    EXPECT_EQ(Manager::getLanguageText("Play", {}), "Play") << "the first row of a key wins";
    EXPECT_EQ(Manager::getLanguageText("Empty", {}), "Empty") << "an empty text gives the key";
    EXPECT_EQ(Manager::getLanguageText("missing", {}), "missing");
    EXPECT_EQ(Manager::getLanguageText("Play", {{"other", "x"}}), "Play")
        << "a table is never completed from texts";

    // The tables are not loaded again here: the same getters must answer in French straight after
    // the change, song names included.
    Manager::setCurrentLanguage(MyLanguageType::FRENCH);
    EXPECT_EQ(Manager::getLanguageText("Play", {}), "Jouer");
    EXPECT_FLOAT_EQ(Manager::getLanguageStruct().fontScale, 0.9f);
    EXPECT_EQ(Manager::getSongInfo(0).name, "Ah ! vous dirai-je, maman");

    Manager::setCurrentLanguage(MyLanguageType::GERMAN); // no column: column 0
    // German has no column of its own, so the reading falls back to column 0, whose cell for the
    // font holds the word "font".
    EXPECT_EQ(Manager::getLanguageStruct().fontName, "font");
}

TEST_F(ManagerDataTest, SongRowsAreReadWhateverTheirLineEnds)
{
    // The count is asserted first because the checks below use fixed indexes.
    ASSERT_EQ(Manager::getSongCount(), 5);
    const SongBasicInfo first = Manager::getSongInfo(0);
    // Indexes start at 0 and ids at 1, so the song at index 0 has id 1. Mixing the two up would
    // read the neighbouring row.
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.scoreFile, "song_a.txt");
    EXPECT_EQ(first.pictureFile, "song_pic_000.png");
    EXPECT_EQ(first.name, "Twinkle");
    EXPECT_EQ(first.author, "Traditional");
    EXPECT_FLOAT_EQ(first.tileBeats, 1.0f);
    EXPECT_FLOAT_EQ(first.speedStep, 10.0f);
    const SongBasicInfo second = Manager::getSongInfo(1);
    EXPECT_EQ(second.name, "no_key");
    EXPECT_FLOAT_EQ(second.tileBeats, 2.5f);
    EXPECT_FLOAT_EQ(second.speedStep, 0.0f);
    EXPECT_EQ(second.unlockType, 1);
    EXPECT_EQ(second.unlockValue, 300);
    EXPECT_EQ(Manager::getSongInfo(2).unlockType, 0);
    // With five songs the last index is 4. Index 5 gives a record with default values, so a caller
    // can tell it by its empty scoreFile.
    EXPECT_EQ(Manager::getSongInfo(5).scoreFile, "") << "past the end: a new record";
    EXPECT_EQ(Manager::getSongBaseInfos(1).size(), 1u);
    EXPECT_TRUE(Manager::getSongBaseInfos(34).empty());
    EXPECT_EQ(Manager::getPianoScoreIndividuality(0).baseBpm, 120);
    EXPECT_EQ(Manager::getPianoScoreIndividuality(1).baseBpm, 0) << "missing score file";
}

TEST_F(ManagerDataTest, AchievementRunsBecomeRecordsAndTextsTakeTheTargetSafely)
{
    const auto infos = Manager::getAchievementInfos();
    // Neighbouring rows of one type form a record, so a type that returns after another opens a
    // new one: BUY_LIFE, COLLECT_COIN, BUY_LIFE make three records.
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0].type, AchievementType::BUY_LIFE);
    EXPECT_EQ(infos[0].cells.size(), 2u);
    EXPECT_EQ(infos[1].type, AchievementType::COLLECT_COIN);
    EXPECT_EQ(infos[2].type, AchievementType::BUY_LIFE);
    EXPECT_EQ(infos[2].cells.size(), 2u) << "an unknown type keeps the type before it";
    EXPECT_EQ(infos[0].cells[1].text, "Watch 5 videos");
    EXPECT_EQ(infos[0].cells[1].coins, 20);
    // The target is put in as plain text. Handed to printf as a format, the "%s" left in the row
    // would read an argument that was never passed.
    EXPECT_EQ(infos[1].cells[0].text, "Collect 100 coins %s 100%") << "no printf on table text";
    EXPECT_EQ(Manager::getAchievementInfo(AchievementType::BUY_LIFE).cells[0].target, 1);
    EXPECT_TRUE(Manager::getAchievementInfo(AchievementType::WATCH_VIDEO).cells.empty());
}

TEST_F(ManagerDataTest, LevelsCountriesAndButtonClicks)
{
    EXPECT_EQ(Manager::getPlayerLevelInfo(2).needExp, 200);
    // Past the end of the table the last needExp goes on, 300, but the record carries the level
    // asked for, 7.
    const PlayerLevel past = Manager::getPlayerLevelInfo(7);
    EXPECT_EQ(past.level, 7);
    EXPECT_EQ(past.needExp, 300);
    EXPECT_EQ(Manager::getPlayerLevelInfo(0).needExp, 100) << "a level below 1 reads the first row";
    EXPECT_EQ(Manager::getCountryFlagFile("CN"), "country_flag01.png");
    EXPECT_EQ(Manager::getCountryFlagFile("ZZ"), "country_flag100.png");
    EXPECT_EQ(Manager::getCountryFlagFile("XX"), "");

    // The click tune has three steps, c1, a rest and e1. Four presses therefore give three sounds,
    // the fourth starting again at c1.
    for (int press = 0; press < 4; ++press) {
        Manager::playButtonClickSoundEffect();
    }
    std::vector<std::string> played;
    for (const auto& record : driver.sounds().plays()) {
        played.push_back(record.file);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"c1.mp3", "e1.mp3", "c1.mp3"})) << "c1, rest, e1, then again";
}

TEST_F(ManagerDataTest, ChineseDevicesAskTheHostWhichScript)
{
    auto host = std::make_shared<host::TestHost>();
    host::HostActivityClass::setInstance(host);
    engine::DeviceLocale::setOverride("zh_CN.UTF-8");
    for (const bool simplified : {true, false}) {
        host->setAnswer("getCurrentLanguageIsSimplifiedChinese", simplified);
        // Clearing the stored language in each round matters: the first round's choice would
        // otherwise be kept and the second answer never asked for.
        engine::UserDefault::getInstance().setInt("__current__language__key__", 0);
        EXPECT_EQ(Manager::getCurrentLanguage(),
                  simplified ? MyLanguageType::SIMPLIFIED_CHINESE : MyLanguageType::TRADITIONAL_CHINESE);
    }
    host->setAnswer("getCountryCode", std::string("TW"));
    // The host's "TW" is reported as "CN", while "US" passes unchanged.
    EXPECT_EQ(Manager::getCountryCode(), "CN");
    host->setAnswer("getCountryCode", std::string("US"));
    EXPECT_EQ(Manager::getCountryCode(), "US");
    // The host is shared by the process, so it is taken out again for the tests that follow.
    host::HostActivityClass::setInstance(nullptr);
}

TEST_F(ManagerDataTest, LanguageIsChosenOnceFromTheDevice)
{
    engine::UserDefault::getInstance().setInt("__current__language__key__", 0);
    engine::DeviceLocale::setOverride("nl_NL.UTF-8");
    // Dutch is not among the languages offered, so English is taken, and this first call also
    // stores it.
    EXPECT_EQ(Manager::getCurrentLanguage(), MyLanguageType::ENGLISH);
    engine::DeviceLocale::setOverride("fr_FR.UTF-8");
    EXPECT_EQ(Manager::getCurrentLanguage(), MyLanguageType::ENGLISH) << "stored at the first choice";
    // Writing 0 makes the next call choose again, and now the French locale counts.
    engine::UserDefault::getInstance().setInt("__current__language__key__", 0);
    EXPECT_EQ(Manager::getCurrentLanguage(), MyLanguageType::FRENCH);
}

TEST_F(ManagerDataTest, MissingTablesGiveEmptyRecords)
{
    engine::FileUtils::getInstance().setSearchPaths({"/nonexistent"});
    // The fixture has already loaded the real tables. Loading again with nothing to find must
    // empty them, or the old rows would still answer here.
    Manager::initGameData();
    EXPECT_EQ(Manager::getSongCount(), 0);
    EXPECT_EQ(Manager::getLanguageText("Play", {}), "Play");
    EXPECT_EQ(Manager::getCountryFlagFile("CN"), "");
    EXPECT_EQ(Manager::getPlayerLevelInfo(1).needExp, 0);
    // With no notes loaded the click has no step to play, and it must pass without a sound.
    Manager::playButtonClickSoundEffect();
    EXPECT_TRUE(driver.sounds().plays().empty());
}

} // namespace
