// "Adjust" on a warehouse of a product's stock dialog (the inventory's and the
// Services' product pages): the warehouse's stock adjustment for `productId`
// over `page`, on the page's file, bound in the root. `done(true)` once an
// adjustment was saved, `done(false)` when the dialog closed without one. A
// typed opener the product pages' modules share, as routes.h names routes.
// UI thread.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvo {

class AppDatabase;

using StockAdjustSignature = void(QWidget* page, AppDatabase& db, const QString& productId, const QString& productName,
                                  const QString& warehouseId, std::function<void(bool saved)> done);
using StockAdjust = std::function<StockAdjustSignature>;

}  // namespace orvo
