/*
 * Saves a product label as a PDF on a pool thread, then reports back on the application object's
 * thread. The worker hands over one outcome, and the continuation turns it into log entries, a
 * notice on the page and an opened PDF. The returned future finishes after that second step and
 * holds no value when saving failed.
 */
#include "app/features/pos/widgets/product_label_saver.h"

#include "app/core/app_logger.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

struct LabelSaveOutcome {
    std::optional<ReceiptService::SavedFile> file;
    QString error;
};

}  // namespace

QFuture<std::optional<ReceiptService::SavedFile>> ProductLabelSaver::save(QWidget* page, const QString& labelRatio,
                                                                         const Product& product, bool showPrice,
                                                                         bool showQrCode, const QString& folder)
{
    using Saved = std::optional<ReceiptService::SavedFile>;
    // The page may be closed while the worker runs; the pointer then reads null and the notices
    // are skipped.
    QPointer<QWidget> guard(page);
    // Captured by value because the caller's references may be gone before the worker starts.
    return QtConcurrent::run([labelRatio, product, showPrice, showQrCode, folder] {
               LabelSaveOutcome outcome;
               try {
                   outcome.file = ReceiptService::saveProductLabelAsPdf(labelRatio, product, showPrice, showQrCode, folder);
               } catch (const std::exception& error) {
                   // Turned into text here, since an exception stored in the future would skip the
                   // continuation and with it the log and notice.
                   outcome.error = QString::fromUtf8(error.what());
               }
               return outcome;
           })
        .then(QCoreApplication::instance(), [guard](const LabelSaveOutcome& outcome) {
            if (!outcome.file) {
                AppLogger::e(QStringLiteral("Error saving PDF"), outcome.error);
                if (guard) {
                    EnhancedSnackBar::showError(guard, QStringLiteral("Error saving PDF: ") + outcome.error,
                                                EnhancedSnackBar::Duration(5000));
                }
                return Saved();
            }
            const ReceiptService::SavedFile file = *outcome.file;
            if (guard) {
                // The path is copied into the button's action, which can run long after the
                // outcome is gone.
                EnhancedSnackBar::showSuccess(guard, QStringLiteral("Product label saved as PDF: ") + file.fileName,
                                              QStringLiteral("Open Folder"), [path = file.path] {
                                                  // The file selected in its folder, else the folder itself.
                                                  if (!FileOpener::showInFolder(path)) {
                                                      (void)FileOpener::open(QFileInfo(path).absolutePath());
                                                  }
                                              });
            }
            // Happens with or without the page. A failed opening is only logged, and the save
            // still counts as done.
            if (!FileOpener::open(file.path)) AppLogger::w(QStringLiteral("Failed to automatically open PDF: ") + file.path);
            return outcome.file;
        });
}

}  // namespace orvo
