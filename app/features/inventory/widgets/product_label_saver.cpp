/*
 * Renders a product label to a PDF and reports the result on the page.
 * SavedPdfNotice::saveOnWorker is given the rendering step, the error prefix and a success step
 * that shows the message and opens the file; its future goes straight back to the caller.
 */
#include "app/features/inventory/widgets/product_label_saver.h"

#include "app/core/app_logger.h"
#include "app/widgets/saved_pdf_notice.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QFileInfo>
#include <QWidget>

namespace orvo {

QFuture<std::optional<ReceiptService::SavedFile>> ProductLabelSaver::save(QWidget* page, const QString& labelRatio,
                                                                         const Product& product, bool showPrice,
                                                                         bool showQrCode, const QString& folder)
{
    // The rendering step captures its arguments by value, since the references passed to save()
    // may be gone by the time it runs.
    return SavedPdfNotice::saveOnWorker(
        page,
        [labelRatio, product, showPrice, showQrCode, folder]() -> SavedPdfNotice::Saved {
            return ReceiptService::saveProductLabelAsPdf(labelRatio, product, showPrice, showQrCode, folder);
        },
        QStringLiteral("Error saving PDF: "),
        [](QWidget* shownOn, const ReceiptService::SavedFile& file) {
            // Only the message needs the page; the file is opened below with or without one.
            if (shownOn) {
                // The button's action keeps its own copy of the path, because a tap comes after
                // this callback has returned.
                EnhancedSnackBar::showSuccess(shownOn, QStringLiteral("Product label saved as PDF: ") + file.fileName,
                                              QStringLiteral("Open Folder"), [path = file.path] {
                                                  // The file selected in its folder, else the folder itself.
                                                  if (!FileOpener::showInFolder(path)) {
                                                      (void)FileOpener::open(QFileInfo(path).absolutePath());
                                                  }
                                              });
            }
            if (!FileOpener::open(file.path)) AppLogger::w(QStringLiteral("Failed to automatically open PDF: ") + file.path);
        });
}

}  // namespace orvo
