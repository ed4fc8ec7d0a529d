/*
 * Shows the system print dialog for a finished document and turns its state into a plain choice of
 * file or queue. choose() sets up the printer, runs the dialog or the installed test answer, and
 * then reads the printer back, through choiceOf() for a queue. Nothing is painted on the QPrinter
 * here; it only carries settings in and out.
 */
#include "app/services/printing/print_dialog_runner.h"

#include "app/services/printing/pdf_print_dialog.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPageRanges>

#include <algorithm>

namespace orvo {

namespace {

PrintDialogRunner::Answer& printDialogAnswer()
{
    static PrintDialogRunner::Answer answer;
    return answer;
}

QPageLayout documentLayout(const QSizeF& pageSize)
{
    // ExactMatch keeps a size close to a standard format from being replaced by that format.
    return QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Point, QMarginsF());
}

}  // namespace

PdfPrintDialog::Choice PrintDialogRunner::choiceOf(const QPrinter& printer)
{
    // The empty output file is what marks the choice as a queue, since sendTo() tests that field
    // first.
    PdfPrintDialog::Choice choice{printer.printerName(), {}};
    choice.copies = std::max(1, printer.copyCount());
    // Ranges count only in page range mode: pages 1 to 2 and 4 become "1-2,4". Otherwise the text
    // stays empty, which means all pages.
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty()) {
        choice.pageRanges = printer.pageRanges().toString();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        choice.pageRanges = QStringLiteral("1");
    }
    choice.sides = sidesFor(printer.duplex());
    return choice;
}

QString PrintDialogRunner::sidesFor(QPrinter::DuplexMode duplex)
{
    switch (duplex) {
    case QPrinter::DuplexLongSide: return QStringLiteral("two-sided-long-edge");
    case QPrinter::DuplexShortSide: return QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexNone: return QStringLiteral("one-sided");
    case QPrinter::DuplexAuto: break;  // as the queue prints
    }
    return {};
}

std::optional<PdfPrintDialog::Choice> PrintDialogRunner::choose(const QString& jobName, const QSizeF& pageSize)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // A size with a zero or negative side leaves the printer's own layout in place.
    if (!pageSize.isEmpty()) printer.setPageLayout(documentLayout(pageSize));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(jobName);
    const bool accepted = printDialogAnswer() ? printDialogAnswer()(dialog, printer) : dialog.exec() == QDialog::Accepted;
    if (!accepted) return std::nullopt;
    // The finished PDF goes where the user chose: a file, or the queue as it
    // is, with the copies, pages and sides asked for in the dialog.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // Copies, pages and sides keep their defaults, as the file receives the bytes unchanged.
        return PdfPrintDialog::Choice{{}, printer.outputFileName()};
    }
    return choiceOf(printer);
}

void PrintDialogRunner::setAnswerForTesting(Answer answer)
{
    printDialogAnswer() = std::move(answer);
}

}  // namespace orvo
