#pragma once

#include <array>
#include <string>
#include <vector>

// One note or rest of a score part.
struct PianoScoreCell {
    std::string name; // note file stem ("c1", "#f2", "empty"); empty for a rest
    float beats = 0.0f;
    bool isRest = false;
    bool isAlone = false; // closes a group

    // The note's sound file; empty for a rest.
    std::string getFileName() const { return isRest ? std::string() : name + ".mp3"; }
};

// One part of a song: melody and accompaniment.
struct PianoScoreOrganization {
    float baseBeats = 0.0f; // score beats per tile; 0 when the file gives none
    std::vector<PianoScoreCell> meanCells;
    std::vector<PianoScoreCell> assistCells;
};

// A whole score: tempo and three parts (index = part id - 1).
struct PianoScoreIndividuality {
    int baseBpm = 0;
    std::array<PianoScoreOrganization, 3> organizations;
};
