#include "app/features/pos/widgets/print_dialog_runner.h"

#include "app/features/pos/services/receipt_service.h"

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

QPageLayout documentLayout(const QSizeF& pageSize)
{
    return QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Point, QMarginsF());
}

}  // namespace

void PrintDialogRunner::install()
{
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

void PrintDialogRunner::setAnswerForTesting(Answer answer)
{
    printDialogAnswer() = std::move(answer);
}

}  // namespace orvo
