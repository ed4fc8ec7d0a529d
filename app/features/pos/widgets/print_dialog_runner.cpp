/*
 * Shows the system print dialog for two kinds of job: run() paints a document onto the chosen
 * printer itself, while choose() only reports the chosen queue or file for a finished PDF.
 * install() hands both to the printing services, so it has to run before they can reach this
 * dialog. Both share the page layout helper and the stored test answer, which replaces the dialog
 * when it is set.
 */
#include "app/features/pos/widgets/print_dialog_runner.h"

#include "app/features/pos/services/receipt_service.h"
#include "app/services/printing/pdf_print_dialog.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace orvo {

namespace {

PrintDialogRunner::Answer& printDialogAnswer()
{
    static PrintDialogRunner::Answer answer;
    return answer;
}

// ExactMatch keeps the size from being swapped for a near standard one: a 226 by 600 point page
// stays just that. Margins are zero.
QPageLayout documentLayout(const QSizeF& pageSize)
{
    return QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Point, QMarginsF());
}

}  // namespace

void PrintDialogRunner::install()
{
    PdfPrintDialog::setHandler([](const QString& jobName, const QSizeF& pageSize) { return choose(jobName, pageSize); });
    ReceiptService::setDialogPrint([](const QString& jobName, const QSizeF& pageSize, const PdfDocument::Paint& paint) {
        run(jobName, pageSize, paint);
    });
}

bool PrintDialogRunner::run(const QString& jobName, const QSizeF& pageSize, const PdfDocument::Paint& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setFullPage(true);
    printer.setPageLayout(documentLayout(pageSize));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(jobName);
    const bool accepted = printDialogAnswer() ? printDialogAnswer()(dialog, printer) : dialog.exec() == QDialog::Accepted;
    if (!accepted) return false;
    // The document keeps its own page, whatever paper the dialog offered.
    printer.setFullPage(true);
    printer.setPageLayout(documentLayout(pageSize));
    PdfDocument::paintOn(printer, paint);
    return true;
}

std::optional<PdfPrintDialog::Choice> PrintDialogRunner::choose(const QString& jobName, const QSizeF& pageSize)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // An empty size leaves the printer's default page in place.
    if (!pageSize.isEmpty()) printer.setPageLayout(documentLayout(pageSize));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(jobName);
    const bool accepted = printDialogAnswer() ? printDialogAnswer()(dialog, printer) : dialog.exec() == QDialog::Accepted;
    if (!accepted) return std::nullopt;
    // The finished PDF goes where the user chose: a file, or the queue as it is.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        return PdfPrintDialog::Choice{{}, printer.outputFileName()};
    }
    // One field of Choice is filled, never both: here the queue name, above the file.
    return PdfPrintDialog::Choice{printer.printerName(), {}};
}

void PrintDialogRunner::setAnswerForTesting(Answer answer)
{
    // An empty answer brings the real dialog back.
    printDialogAnswer() = std::move(answer);
}

}  // namespace orvo
