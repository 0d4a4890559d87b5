#pragma once

#include "records/PianoScore.h"

#include <string>
#include <vector>

// Reads a song score file (JSON with "baseBpm" and "musics") and its note
// grammar into a PianoScoreIndividuality. Malformed input never fails:
// what cannot be read is skipped and the score keeps its defaults.
class MyMusicParse {
public:
    MyMusicParse() = default;
    explicit MyMusicParse(std::string fileName);

    void parse(std::string fileName);
    // Parses score JSON text directly (the file reader's second half).
    void parseText(const std::string& text);
    PianoScoreIndividuality getPianoScoreIndividuality() const { return score_; }

    static std::vector<PianoScoreCell> parseScores(std::string score);
    static std::vector<PianoScoreCell> parsePerCells(std::string piece);
    static PianoScoreCell parsePerCellsInfo(std::string piece);
    static std::vector<PianoScoreCell> parsePerCellsArrayInfo(std::string piece);
    static float getDelayBeats(std::string dur);

private:
    // A piece without group marks: a chord when it holds "(", else a note or rest.
    static std::vector<PianoScoreCell> chordOrNote(const std::string& piece);

    PianoScoreIndividuality score_;
};
