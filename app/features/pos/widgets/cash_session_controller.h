// The till's side of its cash sessions: reads the selling rule and the
// signed-in user's open session each time the till comes into view and when
// the settings row changes while it is in view (a sync stored the business's
// rule), an open session staying the till's whatever the rule; keeps the cover over the till
// area while a session is required and none is open, and runs the start,
// cash-in, cash-out and closing dialogs, the summary shown after closing and
// the printed summary through the cash session service.
// UI thread; owned by the till page. `area` is the widget the cover lies
// over; `page` is watched for showing and hiding and parents the dialogs.
#pragma once

#include "app/data/tables/sales_tables.h"
#include "app/features/pos/services/cash_session_rows.h"
#include "app/features/pos/widgets/session_summary_printing.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace orvo {

namespace sql {
class ChangeSubscription;
}

class AppDatabase;
class CashMovementDialog;
class CashSessionCloseDialog;
class CashSessionOverlay;
class CashSessionStartDialog;
class PosSessionsViewDetails;

class CashSessionController : public QObject {
    Q_OBJECT
public:
    using Printer = SessionSummaryPrinter;

    CashSessionController(AppDatabase& db, QWidget* page, QWidget* area);
    ~CashSessionController() override;

    [[nodiscard]] bool isLoaded() const { return loaded_; }
    [[nodiscard]] bool requireSession() const { return requireSession_; }
    [[nodiscard]] const std::optional<db::PosSession>& openSession() const { return session_; }
    [[nodiscard]] CashSessionOverlay* overlay() const { return overlay_; }

    // Reads the rule and the open session again (the till came into view, the settings changed).
    void refresh();
    // The dialogs; each answers the dialog shown (nullptr when none opens).
    CashSessionStartDialog* showOpenSessionDialog();
    CashMovementDialog* showCashInDialog() { return showMovementDialog(true); }
    CashMovementDialog* showCashOutDialog() { return showMovementDialog(false); }
    CashSessionCloseDialog* closeSession();
    // The summary of a session just closed, with its count, discrepancy and
    // notes, and "Print summary". Shown after every close.
    PosSessionsViewDetails* showClosedSummary(const QString& sessionId);
    [[nodiscard]] PosSessionsViewDetails* closedSummary() const;

    // Where the printed summary goes; by default the system print dialog.
    void setPrinter(Printer printer) { printer_ = std::move(printer); }

signals:
    // The rule or the open session changed: the till redraws.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CashMovementDialog* showMovementDialog(bool cashIn);
    // Runs one write to the session. A refusal (another window got there
    // first) shows its reason and reloads the session; a failure is logged as
    // `logLine` and shown after `failedText`. True when the write stood.
    bool storedWrite(const std::function<void()>& write, const QString& logLine, const QString& failedText);
    // Prints over `dialog`, which is told of a failure while it is shown.
    void print(QWidget* dialog, const CashSessionSummary& summary, const std::optional<CashSessionCount>& count);
    void updateOverlay();
    [[nodiscard]] std::optional<QString> userName() const;

    AppDatabase& db_;
    QPointer<QWidget> page_;
    QPointer<QWidget> area_;
    CashSessionOverlay* overlay_ = nullptr;
    bool requireSession_ = false;
    bool loaded_ = false;
    std::optional<db::PosSession> session_;
    Printer printer_;
    QPointer<PosSessionsViewDetails> closedSummary_;
    std::unique_ptr<sql::ChangeSubscription> settingsChanges_;
};

}  // namespace orvo
