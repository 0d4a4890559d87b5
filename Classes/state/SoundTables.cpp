/*
 * Builds each list of sound file names once, on first use, and hands out a reference to it.
 * pianoNoteIndex searches a map built from the note list, so the order of the pushes in
 * pianoNoteFileNames decides each index it returns.
 */
#include "state/SoundTables.h"

#include <unordered_map>

const std::vector<std::string>& soundEffectFileNames()
{
    static const std::vector<std::string> names = {"button_click.mp3",   "end_get_star.mp3",
                                                   "end_new_record.mp3", "end_score_appear.mp3",
                                                   "end_upgrade.mp3",    "game_bonus_time.mp3"};
    return names;
}

const std::vector<std::string>& musicFileNames()
{
    static const std::vector<std::string> names = {"home_bg.mp3", "level_select_bg.mp3"};
    return names;
}

const std::vector<std::string>& pianoNoteFileNames()
{
    static const std::vector<std::string> names = [] {
        const char* upper[12] = {"C", "#C", "D", "#D", "E", "F", "#F", "G", "#G", "A", "#A", "B"};
        const char* lower[12] = {"c", "#c", "d", "#d", "e", "f", "#f", "g", "#g", "a", "#a", "b"};
        std::vector<std::string> list = {"empty.mp3", "A-3.mp3", "#A-3.mp3", "B-3.mp3"};
        // The two upper-case octaves take indexes 4 to 27, after the four names above; "C-2.mp3"
        // is 4.
        for (const char* suffix : {"-2", "-1"}) {
            for (const char* name : upper) {
                list.push_back(std::string(name) + suffix + ".mp3");
            }
        }
        // Five lower-case octaves follow, 28 to 87: "c.mp3" is 28, "c1.mp3" is 40. The last key,
        // c5, ends the list at 88.
        for (const char* suffix : {"", "1", "2", "3", "4"}) {
            for (const char* name : lower) {
                list.push_back(std::string(name) + suffix + ".mp3");
            }
        }
        list.push_back("c5.mp3");
        return list;
    }();
    return names;
}

int pianoNoteIndex(const std::string& file)
{
    static const std::unordered_map<std::string, int> indexes = [] {
        std::unordered_map<std::string, int> map;
        const auto& names = pianoNoteFileNames();
        for (size_t i = 0; i < names.size(); ++i) {
            map[names[i]] = static_cast<int>(i);
        }
        return map;
    }();
    auto it = indexes.find(file);
    // find leaves the map unchanged for an unknown name, where operator[] would add it with index
    // 0, the index of "empty.mp3".
    return it == indexes.end() ? -1 : it->second;
}
