// The system print dialog (Qt Print Support): where the user sends a finished
// document, at the document's own page size whatever the dialog chose. Built
// into the printing module (data/orvo_printing.so), which the program's
// dialog handler calls (printing::chooseSystemPrintTarget); tests that link
// it make choose() the handler directly. UI thread.
#pragma once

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
