// Saves the receipt of a stored order as a PDF file in the documents folder
// for a page (the sales list, the details page): rendered and written on a
// worker, then "Receipt saved as PDF: <path>" with "Open Folder" (the file
// shown selected in the file manager) and the file opened, or "Error saving
// PDF: <error>". Messages only while the page still exists. UI thread.
#pragma once

#include "app/features/pos/services/receipt.h"
#include "app/features/pos/services/receipt_service.h"

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace orvo {

class ReceiptPdfSaver {
public:
    // Nothing for a receipt without lines. The future ends once the outcome
    // was shown; it holds the saved file, nullopt when nothing was saved.
    static QFuture<std::optional<ReceiptService::SavedFile>> save(QWidget* page, const Receipt& receipt,
                                                                 const QString& orderId, const QString& folder = {});
};

}  // namespace orvo
