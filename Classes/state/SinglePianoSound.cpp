/*
 * Cuts a score part into tiles and a long tile into the sounds played along it.
 * initTilePianoSoundsCallfunc walks the melody and gives each tile the accompaniment of its time
 * span; getSingleSound later merges both voices of one tile by start time. In both, a cell of zero
 * beats sounds together with the one before it.
 */
#include "state/SinglePianoSound.h"

#include <algorithm>

bool SinglePianoSound::getIsEmpty() const
{
    auto rest = [](const PianoScoreCell& cell) { return cell.isRest; };
    return std::all_of(meanCells_.begin(), meanCells_.end(), rest) &&
           std::all_of(assistCells_.begin(), assistCells_.end(), rest);
}

bool SinglePianoSound::getIsAloneMeanCells() const
{
    return !meanCells_.empty() && meanCells_.front().isAlone;
}

void SinglePianoSound::getSingleSoundSameTimeCallFunc(const std::vector<PianoScoreCell>& cells,
                                                      std::vector<PianoScoreCell>& out, size_t& index)
{
    // For beats 1, 0, 0, 1 and index 0 this takes cells 1 and 2 and leaves index at 2; the caller
    // then steps to cell 3.
    for (size_t next = index + 1; next < cells.size() && cells[next].beats == 0.0f; ++next) {
        out.push_back(cells[next]);
        index = next;
    }
}

std::vector<SinglePianoSound> SinglePianoSound::getSingleSound() const
{
    std::vector<SinglePianoSound> result;
    size_t i = 0, j = 0;
    // The start times, in beats from the tile's start, of the next melody and the next
    // accompaniment cell.
    float tm = 0.0f, ta = 0.0f;
    const size_t melodyCount = meanCells_.size();
    const size_t assistCount = assistCells_.size();
    auto takeMelody = [&](SinglePianoSound& sub) {
        std::vector<PianoScoreCell> cells{meanCells_[i]};
        tm += meanCells_[i].beats;
        getSingleSoundSameTimeCallFunc(meanCells_, cells, i);
        ++i;
        sub.meanCells_ = std::move(cells);
    };
    auto takeAssist = [&](SinglePianoSound& sub) {
        std::vector<PianoScoreCell> cells{assistCells_[j]};
        ta += assistCells_[j].beats;
        getSingleSoundSameTimeCallFunc(assistCells_, cells, j);
        ++j;
        sub.assistCells_ = std::move(cells);
    };
    while (i < melodyCount || j < assistCount) {
        SinglePianoSound sub;
        const bool melodyLeft = i < melodyCount;
        const bool assistLeft = j < assistCount;
        // Melody beats 1, 1 against 0.5, 0.5, 1 give three sounds: both voices at 0, accompaniment
        // alone at 0.5, both again at 1.
        if (melodyLeft && assistLeft && tm == ta) {
            sub.delayBeats_ = tm;
            takeMelody(sub);
            takeAssist(sub);
        } else if (assistLeft && (!melodyLeft || tm > ta)) {
            sub.delayBeats_ = ta;
            takeAssist(sub);
        } else {
            sub.delayBeats_ = tm;
            takeMelody(sub);
        }
        result.push_back(std::move(sub));
    }
    return result;
}

std::vector<SinglePianoSound> initTilePianoSoundsCallfunc(const PianoScoreOrganization& part)
{
    std::vector<SinglePianoSound> result;
    size_t j = 0;
    // Beats by which an accompaniment cell reaches past the tile it began in.
    float carry = 0.0f;
    const std::vector<PianoScoreCell>& assist = part.assistCells;
    for (const PianoScoreCell& melody : part.meanCells) {
        // A chord note joins the tile before it. At the very start there is none, so the cell
        // opens a tile of its own.
        if (!result.empty() && melody.beats == 0.0f) {
            result.back().mutableMeanCells().push_back(melody);
            continue;
        }
        SinglePianoSound sound;
        sound.setMeanCells({melody});
        const float length = melody.beats;
        // Here delayBeats is the tile's length, while in the results of getSingleSound it is a
        // start time.
        sound.setDelayBeats(length);
        std::vector<PianoScoreCell> window;
        float used = 0.0f;
        // A rest stands in for the held note, so it is not struck again. Melody 1, 1 with
        // accompaniment 1.5, 0.5 gives a first tile with the cell cut to 1, and a second with a
        // rest of 0.5 and then the 0.5 cell.
        if (carry > 0.0f) {
            PianoScoreCell rest;
            rest.isRest = true;
            // The held note outlasts this tile too: the rest fills it, the loop below takes
            // nothing, and the remainder passes on.
            if (length < carry) {
                rest.beats = length;
                used = length;
                carry -= length;
            } else {
                rest.beats = carry;
                used = carry;
                carry = 0.0f;
            }
            window.push_back(rest);
        }
        while (used < length && j < assist.size()) {
            PianoScoreCell cell = assist[j];
            const float before = used;
            used += cell.beats;
            if (used > length) {
                carry = used - length;
                cell.beats = length - before;
            }
            window.push_back(std::move(cell));
            ++j;
        }
        sound.setAssistCells(std::move(window));
        result.push_back(std::move(sound));
    }
    return result;
}
