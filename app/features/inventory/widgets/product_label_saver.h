// Saves a product's label as a PDF for a page (the product details page):
// written on a worker, then "Product label saved as PDF: <file>" with "Open
// Folder" and the file opened, or "Error saving PDF: <error>". Messages only
// while the page still exists. UI thread.
#pragma once

#include "app/features/pos/services/receipt_service.h"
#include "app/models/product.h"

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace orvo {

class ProductLabelSaver {
public:
    // The future ends once the outcome was shown; nullopt when nothing was saved.
    static QFuture<std::optional<ReceiptService::SavedFile>> save(QWidget* page, const QString& labelRatio,
                                                                 const Product& product, bool showPrice,
                                                                 bool showQrCode, const QString& folder = {});
};

}  // namespace orvo
