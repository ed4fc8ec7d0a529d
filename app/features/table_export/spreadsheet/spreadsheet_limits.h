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
    // Room for a row's whole text written as entities.
    qint64 maxTokenBytes = 8LL * 1024 * 1024;
    // All shared strings together, each counted with 16 characters for its own
    // keeping: they stay in memory for the whole read.
    qint64 maxSharedStringChars = 64'000'000;
    // Empty cells added to rows so each cell sits at its column, for the whole
    // file: a far cell in every row would otherwise cost a full row each.
    qint64 maxPaddedCells = 16'000'000;
    // Text handed on, all cells together: of one row, and of the whole file
    // (a shared string counts at every cell that names it, so a small
    // workbook cannot hand on a huge text). A shop's catalogue stays far
    // below both; a row is checked while it is read, so it is never held whole.
    qint64 maxRowChars = 1'000'000;
    qint64 maxFileChars = 64'000'000;
};

// Counts the text a reader hands on against the row and file bounds; throws
// SpreadsheetReadError naming the bound. One per reader.
class SpreadsheetTextBudget {
public:
    explicit SpreadsheetTextBudget(const SpreadsheetLimits& limits) : limits_(limits) {}

    // `chars` more of row `row` (0 is the header row); checked at once.
    void add(qint64 chars, qint64 row);
    // The row so far plus `pending` characters still being read.
    void check(qint64 pending, qint64 row) const;
    // The row is complete; the next add starts a new one.
    void endRow() { rowChars_ = 0; }

private:
    SpreadsheetLimits limits_;
    qint64 rowChars_ = 0;
    qint64 fileChars_ = 0;
};

class SpreadsheetReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvo
