// libFuzzer target over song scores: the score file's JSON and the note
// grammar inside it, read both through the file reader and directly.
#include "FuzzSupport.h"

#include "parsers/MyMusicParse.h"

#include <cmath>
#include <cstdlib>

namespace {

void checkCells(const std::vector<PianoScoreCell>& cells)
{
    for (const PianoScoreCell& cell : cells) {
        // The game scrolls by beats; a negative or endless length would stall it.
        if (std::isnan(cell.beats) || cell.beats < 0.0f || std::isinf(cell.beats)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::InputScope scope;
    const std::string input = fuzz::text(data, size);
    MyMusicParse parser;
    parser.parseText(input);
    for (const PianoScoreOrganization& part : parser.getPianoScoreIndividuality().organizations) {
        checkCells(part.meanCells);
        checkCells(part.assistCells);
    }
    checkCells(MyMusicParse::parseScores(input));
    return 0;
}
