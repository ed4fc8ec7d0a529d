/*
 * Runs the receipt's PDF export on a pool thread and comes back to the application object's thread
 * for the log and the notices, as widgets may be touched only there. A failure travels as text in
 * the outcome, not as an exception, and the caller's future gets an empty value.
 */
#include "app/features/pos/widgets/receipt_pdf_saver.h"

#include "app/core/app_logger.h"
#include "app/features/pos/widgets/till_text.h"
#include "app/features/pos/widgets/saved_pdf_notice.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

struct ReceiptSaveOutcome {
    std::optional<ReceiptService::SavedFile> file;
    QString error;
};

}  // namespace

QFuture<std::optional<ReceiptService::SavedFile>> ReceiptPdfSaver::save(QWidget* page, const Receipt& receipt,
                                                                       const QString& orderId, const QString& folder)
{
    using Saved = std::optional<ReceiptService::SavedFile>;
    // A receipt without items starts no worker and shows no notice; the caller gets a finished
    // future holding an empty value, the same result as a failed save.
    if (receipt.items.empty()) return QtFuture::makeReadyFuture(Saved());
    QPointer<QWidget> guard(page);
    return QtConcurrent::run([receipt, orderId, folder] {
               ReceiptSaveOutcome outcome;
               try {
                   outcome.file = ReceiptService::saveReceiptAsPdf(receipt, orderId, folder);
               } catch (const std::exception& error) {
                   outcome.error = QString::fromUtf8(error.what());
               }
               return outcome;
           })
        .then(QCoreApplication::instance(), [guard](const ReceiptSaveOutcome& outcome) {
            // Bound to the application object, not the page, so the log is written even when the
            // page closed during the save.
            if (!outcome.file) {
                AppLogger::e(QStringLiteral("Error saving PDF"), outcome.error);
                if (guard) {
                    EnhancedSnackBar::showError(guard, tillText("Error saving PDF: ", "خطأ في حفظ ملف PDF: ") + outcome.error,
                                                EnhancedSnackBar::Duration(5000));
                }
                return Saved();
            }
            SavedPdfNotice::announce(guard, tillText("Receipt saved as PDF: ", "تم حفظ الإيصال كملف PDF: "),
                                     outcome.file->path);
            return outcome.file;
        });
}

}  // namespace orvo
