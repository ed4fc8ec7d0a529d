// Prints a document on a printer the user picks in the system print dialog,
// painted at the document's own page size whatever the dialog chose.
// install() makes it the dialog finished documents (receipts with no printer
// listed, A4, labels, tickets) are printed through.
// UI thread.
#pragma once

#include "app/services/printing/pdf_document.h"
#include "app/services/printing/pdf_print_dialog.h"

#include <QPrinter>
#include <QSizeF>
#include <QString>

#include <functional>

class QPrintDialog;

namespace orvo {

class PrintDialogRunner {
public:
    // Tests: answers the dialog instead of the user (true = print).
    using Answer = std::function<bool(QPrintDialog& dialog, QPrinter& printer)>;

    static void install();
    // False when the user cancelled.
    static bool run(const QString& jobName, const QSizeF& pageSize, const PdfDocument::Paint& paint);
    // Where the user chose to send a finished PDF; nullopt when cancelled.
    static std::optional<PdfPrintDialog::Choice> choose(const QString& jobName, const QSizeF& pageSize);
    // Where the dialog's answer sends a job: the queue with the copies, page
    // range and two-sided choice made in the dialog.
    [[nodiscard]] static PdfPrintDialog::Choice choiceOf(const QPrinter& printer);
    // The job's "sides" for the dialog's two-sided choice; empty: as the queue prints.
    [[nodiscard]] static QString sidesFor(QPrinter::DuplexMode duplex);
    static void setAnswerForTesting(Answer answer);
};

}  // namespace orvo
