/*
 * Turns the JSON text of a score into up to three parts, each with two lists of cells. parseText
 * checks the JSON and hands each score string to parseScores, which cuts it into pieces;
 * parsePerCells then sends each piece to the code for single notes and rests or to the code for
 * groups and chords. Lengths are summed by getDelayBeats. The grammar methods are static and keep
 * no state, while parseText writes into score_ without clearing it, so a second parse overlays the
 * earlier result.
 */
#include "parsers/MyMusicParse.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "parsers/StrSplit.h"

#include <rapidjson/document.h>

namespace {

// Two runs of letters, H to P and Q to Y, share one scale that starts at 8 beats and halves at
// each step, so K and T are both 1. Other characters count as 0.
float beatValue(char letter)
{
    switch (letter) {
    case 'H':
    case 'Q':
        return 8.0f;
    case 'I':
    case 'R':
        return 4.0f;
    case 'J':
    case 'S':
        return 2.0f;
    case 'K':
    case 'T':
        return 1.0f;
    case 'L':
    case 'U':
        return 0.5f;
    case 'M':
    case 'V':
        return 0.25f;
    case 'N':
    case 'W':
        return 0.125f;
    case 'O':
    case 'X':
        return 0.0625f;
    case 'P':
    case 'Y':
        return 0.03125f;
    default:
        return 0.0f;
    }
}

} // namespace

MyMusicParse::MyMusicParse(std::string fileName)
{
    parse(std::move(fileName));
}

void MyMusicParse::parse(std::string fileName)
{
    parseText(engine::FileUtils::getInstance().getStringFromFile(fileName));
}

void MyMusicParse::parseText(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // The order of the tests matters: HasMember may be called on an object only, so IsObject has
    // to come first.
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("baseBpm") ||
        !document.HasMember("musics")) {
        if (!text.empty()) {
            engine::log("MyMusicParse: not a score file (%zu bytes)", text.size());
        }
        return;
    }
    const rapidjson::Value& bpm = document["baseBpm"];
    if (!bpm.IsInt()) {
        engine::log("MyMusicParse: \"baseBpm\" is not an integer; score ignored");
        return;
    }
    // From here on the tempo is kept even when "musics" turns out not to be an array; the parts
    // then stay as they were.
    score_.baseBpm = bpm.GetInt();
    const rapidjson::Value& musics = document["musics"];
    if (!musics.IsArray()) {
        return;
    }
    for (const rapidjson::Value& music : musics.GetArray()) {
        // Elements of the wrong shape are skipped one by one.
        if (!music.IsObject() || !music.HasMember("id") || !music["id"].IsInt()) {
            continue;
        }
        PianoScoreOrganization part;
        const int id = music["id"].GetInt();
        if (music.HasMember("baseBeats") && music["baseBeats"].IsNumber()) {
            part.baseBeats = static_cast<float>(music["baseBeats"].GetDouble());
        }
        // A part without a "scores" array is dropped here, so its slot keeps what it held,
        // baseBeats included.
        if (!music.HasMember("scores") || !music["scores"].IsArray()) {
            continue;
        }
        const rapidjson::Value& scores = music["scores"];
        // At most two strings are read: the first fills meanCells, the second assistCells. An
        // entry that is not a string leaves its list empty without shifting the other.
        for (rapidjson::SizeType j = 0; j < scores.Size() && j < 2; ++j) {
            if (!scores[j].IsString()) {
                continue;
            }
            std::vector<PianoScoreCell> cells =
                parseScores(std::string(scores[j].GetString(), scores[j].GetStringLength()));
            (j == 0 ? part.meanCells : part.assistCells) = std::move(cells);
        }
        // Ids 1 to 3 map to slots 0 to 2, and other ids are discarded. When an id repeats, the
        // later entry replaces the whole slot.
        if (id >= 1 && id <= 3) {
            score_.organizations[static_cast<size_t>(id - 1)] = std::move(part);
        }
    }
}

std::vector<PianoScoreCell> MyMusicParse::parseScores(std::string score)
{
    std::vector<PianoScoreCell> cells;
    // "c1[K],K;d1[L]" gives the pieces "c1[K]", "K" and "d1[L]": a note of 1 beat, a rest of 1
    // beat and a note of half a beat.
    for (const std::string& piece : StrSplit(score, std::vector<std::string>{",", ";"})) {
        for (PianoScoreCell& cell : parsePerCells(piece)) {
            cells.push_back(std::move(cell));
        }
    }
    return cells;
}

std::vector<PianoScoreCell> MyMusicParse::parsePerCells(std::string piece)
{
    if (piece.find_first_of("(<>") == std::string::npos) {
        return {parsePerCellsInfo(piece)};
    }
    return parsePerCellsArrayInfo(piece);
}

PianoScoreCell MyMusicParse::parsePerCellsInfo(std::string piece)
{
    PianoScoreCell cell;
    if (piece.empty()) {
        return cell;
    }
    const size_t open = piece.find('[');
    // Without a bracket the whole piece is read as length letters, so "KL" is a rest of 1 + 0.5 =
    // 1.5 beats.
    if (open == std::string::npos) {
        cell.isRest = true;
        cell.beats = getDelayBeats(piece);
        return cell;
    }
    cell.name = piece.substr(0, open);
    const size_t close = piece.find(']');
    // A missing "]" lets the length run to the end of the piece; one that stands before "[" gives
    // 0 beats.
    const size_t end = close == std::string::npos ? piece.size() : close;
    cell.beats = end > open ? getDelayBeats(piece.substr(open + 1, end - open - 1)) : 0.0f;
    return cell;
}

std::vector<PianoScoreCell> MyMusicParse::parsePerCellsArrayInfo(std::string piece)
{
    // Group marks peel off one layer at a time; a loop rather than recursion
    // keeps a damaged piece of many marks from exhausting the stack.
    // The piece narrows to [begin, end) of the original text, so a damaged
    // piece of many marks costs one pass, not a copy per mark.
    bool alone = false;
    size_t begin = 0;
    size_t end = piece.size();
    size_t open = piece.find('<');
    size_t close = piece.find('>');
    for (;;) {
        // Marks before the window's start are used up; search on from there.
        if (open != std::string::npos && open < begin) {
            open = piece.find('<', begin);
        }
        if (close != std::string::npos && close < begin) {
            close = piece.find('>', begin);
        }
        const bool hasOpen = open < end;
        const bool hasClose = close < end;
        // "<c1[K]>" sheds both marks in one pass and is not alone; "c1[K]>" has just the closing
        // mark, so end moves to it and alone is set. begin never passes end, which the substr
        // after the loop relies on.
        if (hasOpen && hasClose) {
            if (close > open) {
                end = close;
            }
            begin = open + 1;
        } else if (hasOpen) {
            begin = open + 1;
        } else if (hasClose) {
            end = close;
            alone = true;
        } else {
            break;
        }
    }
    piece = piece.substr(begin, end - begin);
    std::vector<PianoScoreCell> cells = chordOrNote(piece);
    if (alone) {
        for (PianoScoreCell& cell : cells) {
            cell.isAlone = true;
        }
    }
    return cells;
}

std::vector<PianoScoreCell> MyMusicParse::chordOrNote(const std::string& piece)
{
    const size_t paren = piece.find('(');
    if (paren == std::string::npos) {
        return {parsePerCellsInfo(piece)};
    }
    const size_t parenClose = piece.find(')');
    const std::string names = parenClose == std::string::npos ? piece.substr(paren + 1)
                              : parenClose > paren ? piece.substr(paren + 1, parenClose - paren - 1)
                                                   : std::string();
    float beats = 0.0f;
    const size_t bracket = piece.find('[');
    if (bracket != std::string::npos) {
        const size_t bracketClose = piece.find(']');
        if (bracketClose == std::string::npos || bracketClose > bracket) {
            beats = getDelayBeats(piece.substr(bracket + 1, bracketClose == std::string::npos
                                                                ? std::string::npos
                                                                : bracketClose - bracket - 1));
        }
    }
    std::vector<PianoScoreCell> cells;
    for (const std::string& name : StrSplit(names, std::vector<std::string>{"~", "@", "^", ".", "%"})) {
        PianoScoreCell cell;
        cell.name = name == "Z" ? "empty" : name;
        // The first note alone carries the length: "(c1~e1)[K]" gives c1 with 1 beat and e1 with
        // 0, so summing the cells counts the chord once.
        cell.beats = cells.empty() ? beats : 0.0f;
        cells.push_back(std::move(cell));
    }
    return cells;
}

float MyMusicParse::getDelayBeats(std::string dur)
{
    float total = 0.0f;
    for (char letter : dur) {
        total += beatValue(letter);
    }
    return total;
}
