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
};

class SpreadsheetReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvo
