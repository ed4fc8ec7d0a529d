// The printed summary of a cash session handed to a printer: the same roll
// page whether it is printed at closing or again later from the history.
// UI thread.
#pragma once

#include "app/features/pos/services/cash_session_rows.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace orvo {

// Hands the summary's PDF on: true once printed, false when the dialog was
// cancelled; a failed future reports a failed print.
using SessionSummaryPrinter = std::function<QFuture<bool>(const QByteArray& pdf, const QString& jobName)>;

// The system print dialog: the printer, copies and pages the cashier picks;
// the summary keeps its own roll page.
[[nodiscard]] QFuture<bool> printSessionSummaryThroughDialog(const QByteArray& pdf, const QString& jobName);

// Renders the summary in the till's language and prints it; a failure is
// logged and told over `dialog` while it is shown. The answer is dropped
// once `context` is gone.
void printSessionSummary(QObject* context, QWidget* dialog, const SessionSummaryPrinter& printer,
                         const CashSessionSummary& summary, const std::optional<CashSessionCount>& count);

}  // namespace orvo
