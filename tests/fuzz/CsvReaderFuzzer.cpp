// libFuzzer target over the table reader (songs, levels, texts) and the
// number placeholder the achievement texts carry.
#include "FuzzSupport.h"

#include "parsers/VxCsvHelper.h"
#include "state/Manager.h"

#include <cstdlib>

namespace {

void checkCell(const char* cell)
{
    if (!cell) {
        std::abort();
    }
    (void)Manager::formatWithNumber(cell, 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::InputScope scope;
    const std::string input = fuzz::text(data, size);
    VxCsvHelper table;
    table.parseText(input);
    if (table.getRowLength() > size + 1 || table.getColLength() > size + 1) {
        std::abort(); // every row and field costs at least one byte
    }
    // The cells the game reads (the first columns of every row) and one
    // past each end; a full rows-by-columns walk would be quadratic.
    for (unsigned row = 0; row <= table.getRowLength(); ++row) {
        for (unsigned col = 0; col < 12; ++col) {
            checkCell(table.getData(row, col));
        }
        checkCell(table.getData(row, table.getColLength()));
    }
    return 0;
}
