// Game data tables and languages.
#include "state/ManagerState.h"

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "parsers/MyMusicParse.h"
#include "parsers/VxCsvHelper.h"

#include <cstdio>
#include <cstdlib>

using manager_detail::state;

namespace {

// getSongBaseInfos scans exactly this many indexes, whatever the number of loaded rows. If the
// table grows, raise it too, or songs from index 131 on will be left out of the level lists.
constexpr int kSongTableRows = 131;
// Above this level getSongBaseInfos answers an empty list without scanning.
constexpr int kLastLevelWithSongs = 33;

// Serves both directions: languageOfName turns a cell into a type, nameOfLanguage a type into a
// name. The texts must equal the cells in row 1 of language.csv exactly, including the lower-case
// "t" of "traditional Chinese".
const std::vector<std::pair<std::string, MyLanguageType>>& languageNames()
{
    static const std::vector<std::pair<std::string, MyLanguageType>> names = {
        {"Simplified Chinese", MyLanguageType::SIMPLIFIED_CHINESE},
        {"traditional Chinese", MyLanguageType::TRADITIONAL_CHINESE},
        {"English", MyLanguageType::ENGLISH},
        {"Spanish", MyLanguageType::SPANISH},
        {"Russian", MyLanguageType::RUSSIAN},
        {"Portuguese", MyLanguageType::PORTUGUESE},
        {"German", MyLanguageType::GERMAN},
        {"Korean", MyLanguageType::KOREAN},
        {"Japanese", MyLanguageType::JAPANESE},
        {"French", MyLanguageType::FRENCH},
        {"Italian", MyLanguageType::ITALIAN},
        {"Arabic", MyLanguageType::ARABIC},
    };
    return names;
}

// Writes out only on a match; on false the caller's variable is untouched and must not be read.
bool languageOfName(const std::string& name, MyLanguageType& out)
{
    for (const auto& [text, type] : languageNames()) {
        if (text == name) {
            out = type;
            return true;
        }
    }
    return false;
}

std::string nameOfLanguage(MyLanguageType type)
{
    for (const auto& [text, value] : languageNames()) {
        if (value == type) {
            return text;
        }
    }
    return "English";
}

// Must equal the first column of achievement.csv to the letter, mixed capitals included, since the
// comparison is exact.
const std::vector<std::pair<std::string, AchievementType>>& achievementNames()
{
    static const std::vector<std::pair<std::string, AchievementType>> names = {
        {"watch video", AchievementType::WATCH_VIDEO},
        {"buy coin", AchievementType::BUY_COIN},
        {"star number", AchievementType::STAR_NUMBER},
        {"crown number", AchievementType::CROWN_NUMBER},
        {"continue game", AchievementType::CONTINUE_GAME},
        {"user coin unlock songs", AchievementType::USER_COIN_UNLOCK_SONGS},
        {"buy life", AchievementType::BUY_LIFE},
        {"collect coin", AchievementType::COLLECT_COIN},
        {"Battle win times", AchievementType::BATTLE_WIN_TIMES},
        {"Battle win coin", AchievementType::BATTLE_WIN_COIN},
    };
    return names;
}

// Numbers at the start of a cell: leading white space skipped, read as far as they go.
int cellInt(const char* text)
{
    // A cell without a leading number, such as an empty one, reads as 0.
    return static_cast<int>(std::strtol(text, nullptr, 10));
}
float cellFloat(const char* text)
{
    return std::strtof(text, nullptr);
}

} // namespace

// Copies the text by hand instead of using it as a printf format, since it comes from a table.
// With 5, "Win %d of %d, 100%%" becomes "Win 5 of %d, 100%": the first placeholder is filled, a
// later one stays, and a doubled percent sign shrinks to one.
std::string Manager::formatWithNumber(const std::string& text, int value)
{
    std::string result;
    bool placed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end has no partner and is copied as it is.
        if (text[i] == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '%') {
                result += '%';
                ++i;
                continue;
            }
            if ((next == 'd' || next == 'i') && !placed) {
                result += std::to_string(value);
                placed = true;
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

// Can be called again: each table is cleared before it is refilled. Data rows start at 1, so row 0
// of each sheet is never taken as data.
void Manager::initGameData()
{
    initGameDataLanguage();

    auto& s = state();
    s.playerLevels.clear();
    VxCsvHelper levels;
    levels.parse("playerLevel.csv");
    // getPlayerLevelInfo finds a level by position, so the rows must stand in level order
    // beginning with level 1; the level column does not steer the lookup.
    for (unsigned row = 1; row < levels.getRowLength(); ++row) {
        PlayerLevel level;
        level.level = cellInt(levels.getData(row, 0));
        level.needExp = cellInt(levels.getData(row, 1));
        level.coins = cellInt(levels.getData(row, 2));
        level.lives = cellInt(levels.getData(row, 3));
        s.playerLevels.push_back(level);
    }

    s.countryFlagFiles.clear();
    VxCsvHelper countries;
    countries.parse("country.csv");
    for (unsigned row = 1; row < countries.getRowLength(); ++row) {
        char file[64];
        // A cell of 7 gives "country_flag07.png".
        std::snprintf(file, sizeof file, "country_flag%02d.png", cellInt(countries.getData(row, 1)));
        s.countryFlagFiles.emplace(countries.getData(row, 3), file); // the first row of a code stays
    }

    s.buttonClickCells.clear(); // the cursor runs on across reloads
    const PianoScoreIndividuality clicks =
        MyMusicParse("button_click_effect.txt").getPianoScoreIndividuality();
    // Joins the cells of all parts, in file order, into one flat list.
    for (const PianoScoreOrganization& part : clicks.organizations) {
        s.buttonClickCells.insert(s.buttonClickCells.end(), part.meanCells.begin(), part.meanCells.end());
    }
}

// Rebuilds everything that holds translated text: interface texts, song names and authors, and
// achievement texts. Row 1 of language.csv has to be handled first, because it decides which
// column the later rows are read from.
void Manager::initGameDataLanguage()
{
    auto& s = state();
    s.languageStruct.clear();

    VxCsvHelper language;
    language.parse("language.csv");
    // On a first start this call also picks and stores the language.
    const std::string current = nameOfLanguage(getCurrentLanguage());
    unsigned languageColumn = 0;
    const unsigned columns = language.getColLength();
    for (unsigned row = 1; row < language.getRowLength(); ++row) {
        if (row == 1) {
            for (unsigned col = 2; col < columns; ++col) {
                const std::string cell = language.getData(row, col);
                MyLanguageType type;
                if (cell == current) {
                    languageColumn = col;
                }
                // The first cell that names no known language ends the list, so a language column
                // placed after a gap is not found.
                if (!languageOfName(cell, type)) {
                    break;
                }
                s.languageStruct.languages.push_back(type);
            }
        } else if (row == 2) {
            // Starts at column 2 like the row above, so the display names line up by index with
            // the languages as long as neither row has a gap.
            for (unsigned col = 2; col < columns; ++col) {
                const std::string cell = language.getData(row, col);
                if (cell.empty()) {
                    break;
                }
                s.languageStruct.languageNames.push_back(cell);
            }
        } else if (row == 3) {
            s.languageStruct.fontName = language.getData(row, languageColumn);
        } else if (row == 4) {
            s.languageStruct.fontScale = cellFloat(language.getData(row, languageColumn));
        } else if (row >= 6) {
            // emplace keeps the first text when a key occurs twice.
            s.languageStruct.texts.emplace(language.getData(row, 1), language.getData(row, languageColumn));
        }
    }

    // Lives only during this call, so songs and achievements must be translated below. It is read
    // with the column found in language.csv, which means both sheets need the same column order.
    std::map<std::string, std::string> translationTable;
    VxCsvHelper translations;
    translations.parse("language_table.csv");
    for (unsigned row = 1; row < translations.getRowLength(); ++row) {
        translationTable.emplace(translations.getData(row, 1), translations.getData(row, languageColumn));
    }

    s.songBasicInfos.clear();
    VxCsvHelper songs;
    songs.parse("songBasicInfo.csv");
    for (unsigned row = 1; row < songs.getRowLength(); ++row) {
        SongBasicInfo info;
        info.id = cellInt(songs.getData(row, 0));
        info.scoreFile = std::string(songs.getData(row, 1)) + ".txt";
        info.pictureFile = songs.getData(row, 2);
        info.name = getLanguageText(songs.getData(row, 3), translationTable);
        info.author = getLanguageText(songs.getData(row, 4), translationTable);
        info.tileBeats = cellFloat(songs.getData(row, 5));
        info.speedStep = cellFloat(songs.getData(row, 6));
        const std::string unlock = songs.getData(row, 7);
        // Only the exact word "coin" gives type 1; anything else counts as unlocking by level,
        // with the next column as that level.
        info.unlockType = unlock == "coin" ? 1 : 0;
        info.unlockValue = cellInt(songs.getData(row, 8));
        s.songBasicInfos.push_back(std::move(info));
    }

    s.achievementInfos.clear();
    VxCsvHelper achievements;
    achievements.parse("achievement.csv");
    // Rows of one type must stand together, since a group closes as soon as the type changes. Rows
    // A, A, B give a group of two A cells when B arrives and a group of one B after the loop. An
    // unknown or blank name leaves rowType alone, so that row joins the type before it.
    AchievementType groupType = AchievementType::NONE;
    AchievementType rowType = AchievementType::NONE;
    std::vector<AchievementInfoCell> group;
    for (unsigned row = 1; row < achievements.getRowLength(); ++row) {
        const std::string typeName = achievements.getData(row, 0);
        for (const auto& [name, type] : achievementNames()) {
            if (name == typeName) {
                rowType = type;
            }
        }
        AchievementInfoCell cell;
        cell.target = cellInt(achievements.getData(row, 2));
        // The number goes in after translation, so each language can place it where its grammar
        // needs it.
        cell.text =
            formatWithNumber(getLanguageText(achievements.getData(row, 1), translationTable), cell.target);
        cell.lives = cellInt(achievements.getData(row, 3));
        cell.coins = cellInt(achievements.getData(row, 4));
        // At row 1 there is no earlier group to close yet.
        if (row > 1 && rowType != groupType) {
            s.achievementInfos.emplace_back(groupType, std::move(group));
            // A moved-from vector has no guaranteed content, so it is emptied before the next
            // group uses it.
            group.clear();
        }
        groupType = rowType;
        group.push_back(std::move(cell));
    }
    // No further row follows to close the last group, so it is added here.
    if (!group.empty()) {
        s.achievementInfos.emplace_back(groupType, std::move(group));
    }
}

// The store comes first, because initGameDataLanguage reads the choice back through
// getCurrentLanguage.
void Manager::setCurrentLanguage(MyLanguageType language)
{
    engine::UserDefault::getInstance().setInt("__current__language__key__", static_cast<int>(language));
    initGameDataLanguage();
}

// The reference shows the live state, whose content is replaced at the next language change; copy
// whatever must outlast that.
const LanguageStruct& Manager::getLanguageStruct()
{
    return state().languageStruct;
}

// An empty table means the loaded interface texts. A missing or empty translation gives back the
// key itself, so untranslated text shows up as its key.
std::string Manager::getLanguageText(std::string key, std::map<std::string, std::string> table)
{
    const std::map<std::string, std::string>& texts = table.empty() ? state().languageStruct.texts : table;
    auto it = texts.find(key);
    if (it != texts.end() && !it->second.empty()) {
        return it->second;
    }
    return key;
}

// Any index outside the table, negative ones included, gives a default record, which lets
// getSongBaseInfos scan a fixed range.
SongBasicInfo Manager::getSongInfo(int index)
{
    const auto& songs = state().songBasicInfos;
    if (index < 0 || static_cast<size_t>(index) >= songs.size()) {
        return SongBasicInfo();
    }
    return songs[static_cast<size_t>(index)];
}

int Manager::getSongCount()
{
    return static_cast<int>(state().songBasicInfos.size());
}

std::vector<SongBasicInfo> Manager::getSongBaseInfos(int level)
{
    std::vector<SongBasicInfo> unlocked;
    if (level > kLastLevelWithSongs) {
        return unlocked;
    }
    for (int i = 0; i < kSongTableRows; ++i) {
        SongBasicInfo info = getSongInfo(i);
        if (info.unlockType == 0 && info.unlockValue == level) {
            unlocked.push_back(std::move(info));
        }
    }
    return unlocked;
}

// Levels count from 1, so level 3 reads index 2. Past the end, the last row's values are returned
// under the requested level: with 50 rows, level 60 gets row 50's needs and rewards.
PlayerLevel Manager::getPlayerLevelInfo(int level)
{
    const auto& levels = state().playerLevels;
    if (levels.empty()) {
        PlayerLevel none;
        none.level = level;
        return none;
    }
    if (level > static_cast<int>(levels.size())) {
        PlayerLevel last = levels.back();
        last.level = level;
        return last;
    }
    // A stored level below 1 reads as the first row.
    return levels[static_cast<size_t>(level < 1 ? 0 : level - 1)];
}

// Builds a new parser on each call and keeps no result here, so callers that need the score
// repeatedly should hold on to it.
PianoScoreIndividuality Manager::getPianoScoreIndividuality(int index)
{
    return MyMusicParse(getSongInfo(index).scoreFile).getPianoScoreIndividuality();
}

// Returns the first group of the type, or a default record when there is none.
AchievementInfo Manager::getAchievementInfo(AchievementType type)
{
    for (const AchievementInfo& info : state().achievementInfos) {
        if (info.type == type) {
            return info;
        }
    }
    return AchievementInfo();
}

std::vector<AchievementInfo> Manager::getAchievementInfos()
{
    return state().achievementInfos;
}

// An unknown code gives an empty string, which the caller must handle before using it as a file
// name.
std::string Manager::getCountryFlagFile(std::string code)
{
    auto it = state().countryFlagFiles.find(code);
    return it == state().countryFlagFiles.end() ? std::string() : it->second;
}
