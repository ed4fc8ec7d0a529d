// Four display choices of the point-of-sale product grid and cart, kept for
// the process. UI thread.
#pragma once

#include <QString>

namespace orvo {

class AppDatabase;

class PosDisplaySettings {
public:
    static inline QString productTileStyle = QStringLiteral("classic");
    static inline bool showPriceInGrid = true;
    static inline bool showStockInGrid = true;
    static inline bool slimCartStyle = false;

    // From the first settings row, absent values replaced by the start values;
    // no row changes nothing; a failure is logged and the values stay.
    static void initialize(AppDatabase& db);
    static void initialize();
};

}  // namespace orvo
