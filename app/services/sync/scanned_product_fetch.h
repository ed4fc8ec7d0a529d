// A barcode the till scanned that this device's file does not hold yet,
// typically on a new device whose first sync has not pulled that page of the
// catalogue: the product is asked of the account's database by its barcode
// and stored here as a pull stores it (a later pull of the same row changes
// nothing). Its stock per warehouse comes with the run's stock step. On a
// worker thread of its own, over its own connection to the file.
#pragma once

#include <QFuture>
#include <QString>

namespace orvo {

class ScannedProductFetch {
public:
    // True once the product is in the file at `databasePath`; false when the
    // server has no live product of that barcode or could not be asked
    // (logged). Blocking.
    [[nodiscard]] static bool fetch(const QString& databasePath, const QString& barcode);
    // fetch() on a pool thread.
    [[nodiscard]] static QFuture<bool> fetchOnWorker(const QString& databasePath, const QString& barcode);
};

}  // namespace orvo
