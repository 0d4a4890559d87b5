#pragma once

#include "records/PianoScore.h"

#include <vector>

// The notes of one tile: its melody cells (a note and the chord notes
// after it) and the accompaniment of its time span.
class SinglePianoSound {
public:
    float getDelayBeats() const { return delayBeats_; }
    void setDelayBeats(float beats) { delayBeats_ = beats; }
    std::vector<PianoScoreCell> getMeanCells() const { return meanCells_; }
    void setMeanCells(std::vector<PianoScoreCell> cells) { meanCells_ = std::move(cells); }
    std::vector<PianoScoreCell> getAssistCells() const { return assistCells_; }
    void setAssistCells(std::vector<PianoScoreCell> cells) { assistCells_ = std::move(cells); }
    // Read access without copies, for the per-frame paths.
    const std::vector<PianoScoreCell>& meanCells() const { return meanCells_; }
    const std::vector<PianoScoreCell>& assistCells() const { return assistCells_; }
    std::vector<PianoScoreCell>& mutableMeanCells() { return meanCells_; }

    // Every cell is a rest (or there are none): no tile, only a gap.
    bool getIsEmpty() const;
    // The first melody cell closes a group: the tile shares the previous row.
    bool getIsAloneMeanCells() const;
    // A long tile's sub-sounds, each starting at its delayBeats.
    std::vector<SinglePianoSound> getSingleSound() const;
    // Appends the zero-beat cells after cells[index]; index ends on the last one taken.
    static void getSingleSoundSameTimeCallFunc(const std::vector<PianoScoreCell>& cells,
                                               std::vector<PianoScoreCell>& out, size_t& index);

private:
    float delayBeats_ = 0.0f;
    std::vector<PianoScoreCell> meanCells_;
    std::vector<PianoScoreCell> assistCells_;
};

// Cuts a part into one sound per tile.
std::vector<SinglePianoSound> initTilePianoSoundsCallfunc(const PianoScoreOrganization& part);
