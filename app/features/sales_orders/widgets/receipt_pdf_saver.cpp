/*
 * Hands the rendering of a receipt to SavedPdfNotice as three parts: the work to run, the error
 * prefix and the success message.
 */
#include "app/features/sales_orders/widgets/receipt_pdf_saver.h"

#include "app/widgets/till_text.h"
#include "app/widgets/saved_pdf_notice.h"

#include <QWidget>

namespace orvo {

QFuture<std::optional<ReceiptService::SavedFile>> ReceiptPdfSaver::save(QWidget* page, const Receipt& receipt,
                                                                       const QString& orderId, const QString& folder)
{
    using Saved = std::optional<ReceiptService::SavedFile>;
    // Answers at once with nullopt; no worker starts and no message is shown.
    if (receipt.items.empty()) return QtFuture::makeReadyFuture(Saved());
    return SavedPdfNotice::saveOnWorker(
        page, [receipt, orderId, folder] { return ReceiptService::saveReceiptAsPdf(receipt, orderId, folder); },
        tillText("Error saving PDF: ", "خطأ في حفظ ملف PDF: "),
        [](QWidget* shownOn, const ReceiptService::SavedFile& file) {
            SavedPdfNotice::announce(shownOn, tillText("Receipt saved as PDF: ", "تم حفظ الإيصال كملف PDF: "),
                                     file.path);
        });
}

}  // namespace orvo
