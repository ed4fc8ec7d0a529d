// Builds a contact's statement (StatementDocument) to PDF bytes on a worker,
// then saves it as "Statement_<safe name>_<yyyyMMdd_HHmmss>.pdf" in
// "<documents>/Orvo" and opens it, or hands it to the system print dialog.
// Static; called on the UI thread, futures finish there. Failures of
// building, writing or printing fail the future (PrintFailure); failing to
// open the saved file is only logged.
#pragma once

#include "app/features/statements/services/statement_document.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>

namespace orvo {

struct SavedStatement {
    QString path;
    QString fileName;
};

class StatementService {
public:
    // `request.now` unset: the clock's time when the build starts.
    [[nodiscard]] static QFuture<QByteArray> buildStatementPdf(StatementRequest request);
    // `documentsFolder` empty: the user's documents folder.
    [[nodiscard]] static QFuture<SavedStatement> saveStatementAsPdf(StatementRequest request,
                                                                    const QString& documentsFolder = {});
    // True when the dialog handed the job over; false when the user cancelled.
    [[nodiscard]] static QFuture<bool> generateAndPrintStatement(StatementRequest request);

    // Tests: a fixed clock; an empty function restores the real one.
    static void setClockForTesting(std::function<QDateTime()> clock);
    [[nodiscard]] static QDateTime now();
};

}  // namespace orvo
