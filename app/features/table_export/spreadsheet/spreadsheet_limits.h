// What an imported file may hold before it is refused, so a hostile or broken
// file cannot exhaust memory: the readers stream rows and check these as they
// go. A refusal is a SpreadsheetReadError whose text names the problem.
#pragma once

#include <QtGlobal>

#include <stdexcept>

namespace orvo {

struct SpreadsheetLimits {
    qint64 maxFileBytes = 256LL * 1024 * 1024;
    qint64 maxRows = 1'048'576;  // a worksheet's own last row
    int maxColumns = 16'384;     // a worksheet's own last column (XFD)
    // One cell: room for a large picture in Base64.
    qint64 maxCellChars = 16LL * 1024 * 1024;
    // Inflated bytes of one zip entry, counted while inflating.
    qint64 maxEntryBytes = 512LL * 1024 * 1024;
    qint64 maxSharedStrings = 4'000'000;
    // XML bytes taken in while one token is still open: the parser holds a
    // token whole, so a run of blanks would otherwise all be in memory at once.
    qint64 maxTokenBytes = 32LL * 1024 * 1024;
    // All shared strings together, each counted with 16 characters for its own
    // keeping: they stay in memory for the whole read.
    qint64 maxSharedStringChars = 64'000'000;
    // Empty cells added to rows so each cell sits at its column, for the whole
    // file: a far cell in every row would otherwise cost a full row each.
    qint64 maxPaddedCells = 16'000'000;
};

class SpreadsheetReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvo
