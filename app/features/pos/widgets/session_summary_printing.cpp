#include "app/features/pos/widgets/session_summary_printing.h"

#include "app/core/app_logger.h"
#include "app/features/pos/services/pos_session_summary_pdf.h"
#include "app/widgets/till_text.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

namespace orvo {

QFuture<bool> printSessionSummaryThroughDialog(const QByteArray& pdf, const QString& jobName)
{
    return PdfPrintDialog::print(pdf, jobName, QSizeF());
}

void printSessionSummary(QObject* context, QWidget* dialog, const SessionSummaryPrinter& printer,
                         const CashSessionSummary& summary, const std::optional<CashSessionCount>& count)
{
    const QPointer<QWidget> guard(dialog);
    const auto failed = [guard](const QString& error) {
        AppLogger::e(QStringLiteral("Error printing POS session summary"), error);
        if (guard) EnhancedSnackBar::showError(guard, QStringLiteral("Print failed: ") + error);
    };
    try {
        const QByteArray pdf = PosSessionSummaryPdf::render(summary, tillIsArabic(), count);
        // The print dialog's answer may come after the page is gone: then nobody is told.
        // The answer is dropped first: a failure handler straight on a value
        // future reads its result even when the page went away (cancelled, no
        // result), and this Qt then crashes.
        (void)whileAlive(context, printer(pdf, QStringLiteral("session-summary-%1").arg(summary.session.id)))
            .then([](bool) {})
            .onFailed([failed](const std::exception& error) { failed(QString::fromUtf8(error.what())); });
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
    }
}

}  // namespace orvo
