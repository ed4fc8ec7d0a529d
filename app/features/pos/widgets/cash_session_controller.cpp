/*
 * Keeps the till's view of the cash session and covers the selling area while a session is
 * required but none is open. The rule and the session are read from the database by refresh, on
 * each show of the page and after a settings change, and kept in requireSession_ and session_.
 * Opening, cash movements and closing each run in a dialog whose accepted result is written
 * through storedWrite, which turns failures into a message. Whoever changes session_ must then
 * call updateOverlay and emit changed, in that order, so that listeners find the cover already
 * right.
 */
#include "app/features/pos/widgets/cash_session_controller.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/features/pos/widgets/cash_session_dialogs.h"
#include "app/features/pos/widgets/cash_session_overlay.h"
#include "app/widgets/open_dialog.h"
#include "app/features/pos/widgets/pos_sessions_view.h"
#include "app/features/pos/widgets/session_summary_printing.h"
#include "app/widgets/till_text.h"
#include "app/models/business_rule_error.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "base/sqlite/connection.h"

#include <QEvent>

namespace orvo {

// The page is the QObject parent, so the controller ends with it. The two event filters do the
// rest: the area's resizes and the page's show and hide drive everything that is not started by a
// dialog.
CashSessionController::CashSessionController(AppDatabase& db, QWidget* page, QWidget* area)
    : QObject(page), db_(db), page_(page), area_(area), printer_(printSessionSummaryThroughDialog)
{
    overlay_ = new CashSessionOverlay([this] { showOpenSessionDialog(); }, area);
    overlay_->hide();
    area->installEventFilter(this);
    // A sync that stores the business's settings while the till is in view (a
    // new device's first one) changes its rule at once, not at the next visit.
    QPointer<CashSessionController> self(this);
    // The subscription can report a change at any moment, so the callback holds a QPointer instead
    // of a bare this and only queues the work. The refresh then runs from the event loop, after
    // the callback has returned, and the pointer is tested again there.
    settingsChanges_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe([self](const QSet<QString>& tables) {
        if (!self || !tables.contains(QStringLiteral("settings"))) return;
        QMetaObject::invokeMethod(self, [self] {
            // While the page is hidden loaded_ is false and the change is skipped; the next show
            // reads everything anyway.
            if (self && self->loaded_) self->refresh();
        }, Qt::QueuedConnection);
    }));
    page->installEventFilter(this);
}

CashSessionController::~CashSessionController() = default;

std::optional<QString> CashSessionController::userName() const
{
    // Nobody signed in and an empty user name both come out as no name.
    const auto session = UserSession::current();
    if (!session || session->username().isEmpty()) return std::nullopt;
    return session->username();
}

// Only observes: the result comes from the base class, which returns false, so the page and the
// area still handle these events themselves.
bool CashSessionController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize && overlay_) {
        overlay_->setGeometry(area_->rect());
    } else if (watched == page_ && event->type() == QEvent::Show) {
        // Each visit of the till reads the rule and the session again.
        refresh();
    } else if (watched == page_ && event->type() == QEvent::Hide) {
        // Stops settings changes from triggering reads while the till is out of view.
        loaded_ = false;
    }
    return QObject::eventFilter(watched, event);
}

void CashSessionController::refresh()
{
    try {
        const CashSessionService::State state = CashSessionService(db_).loadState(userName());
        requireSession_ = state.requireSession;
        session_ = state.openSession;
    } catch (const std::exception& error) {
        // After a failed read the rule and session of the last successful one stay in force, and
        // listeners are still told below.
        AppLogger::e(QStringLiteral("Error refreshing POS session state"), error);
    }
    loaded_ = true;
    updateOverlay();
    emit changed();
}

void CashSessionController::updateOverlay()
{
    const bool cover = requireSession_ && !session_;
    // Nothing to do when the cover is already as it should be.
    if (cover == overlay_->isVisible()) return;
    // Sized before it is shown, so it covers the whole area from its first paint.
    if (cover) overlay_->setGeometry(area_ ? area_->rect() : QRect());
    overlay_->setVisible(cover);
}

// Returns at once with the dialog; the session is opened later, in the result callback. On success
// session_ holds the stored session, and the cover is lifted before listeners hear of it.
CashSessionStartDialog* CashSessionController::showOpenSessionDialog()
{
    if (!page_) return nullptr;
    auto* dialog = new CashSessionStartDialog(page_);
    return openDialogForResult(dialog, page_, std::function<void(int)>([this, dialog](int result) {
        if (result != QDialog::Accepted) return;
        const double opening = dialog->openingBalance();
        // Refused when another window opened one meanwhile: the till takes that one.
        if (!storedWrite([&] { session_ = CashSessionService(db_).openSession(userName(), opening); },
                         QStringLiteral("Error opening POS session"),
                         tillText("The session was not opened: ", "لم تُفتح الجلسة: "))) {
            return;
        }
        updateOverlay();
        emit changed();
    }));
}

// Runs one write and reports whether it went through, so callers change their own state only on
// true. A business rule's refusal shows its own message and reads the state again, since the
// refusal can mean that session_ is out of date. Any other failure is logged and shown after
// failedText, and the known state stays.
bool CashSessionController::storedWrite(const std::function<void()>& write, const QString& logLine,
                                        const QString& failedText)
{
    try {
        write();
        return true;
    } catch (const BusinessRuleError& refused) {
        EnhancedSnackBar::showError(page_, refused.message());
        refresh();
    } catch (const std::exception& error) {
        AppLogger::e(logLine, error);
        EnhancedSnackBar::showError(page_, failedText + QString::fromUtf8(error.what()));
    }
    return false;
}

CashMovementDialog* CashSessionController::showMovementDialog(bool cashIn)
{
    if (!session_ || !page_) return nullptr;
    auto* dialog = new CashMovementDialog(cashIn, page_);
    // The id is copied because session_ can be replaced or emptied by a refresh while the dialog
    // is open; the movement goes to the session it was started for.
    const QString sessionId = session_->id;
    return openDialogForResult(dialog, page_, std::function<void(int)>([this, dialog, sessionId](int result) {
        if (result != QDialog::Accepted) return;
        (void)storedWrite(
            [&] {
                (void)CashSessionService(db_).addMovement(sessionId, dialog->isCashIn(), dialog->amount(),
                                                          dialog->reason());
            },
            QStringLiteral("Error adding POS session movement"),
            tillText("The cash movement was not stored: ", "لم تُحفظ الحركة النقدية: "));
    }));
}

// Nothing is closed until the dialog is accepted. The figures are read once, before it opens, and
// the same summary is used for printing and for the closing write.
CashSessionCloseDialog* CashSessionController::closeSession()
{
    if (!session_ || !page_) return nullptr;
    CashSessionSummary summary;
    try {
        // If the figures cannot be read there is no dialog at all, and the session stays open.
        summary = CashSessionService(db_).summary(*session_);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading POS session figures"), error);
        return nullptr;
    }
    auto* dialog = new CashSessionCloseDialog(std::move(summary), page_);
    // Printing from the open dialog uses the count as it stands at that moment and stores nothing.
    connect(dialog, &CashSessionCloseDialog::printRequested, this,
            [this, dialog] { print(dialog, dialog->summary(), dialog->count()); });
    return openDialogForResult(dialog, page_, std::function<void(int)>([this, dialog](int result) {
        if (result != QDialog::Accepted) return;
        const auto write = [&] {
            CashSessionService(db_).closeSession(dialog->summary(), dialog->actualBalance(), dialog->notes());
        };
        if (!storedWrite(write, QStringLiteral("Error closing POS session"),
                         tillText("The session was not closed: ", "لم تُغلق الجلسة: "))) {
            return;
        }
        // Copied before the reset, because the summary shown afterwards still needs the id.
        const std::optional<db::PosSession> closed = session_;
        session_.reset();
        updateOverlay();
        emit changed();
        showClosedSummary(closed->id);
    }));
}

PosSessionsViewDetails* CashSessionController::closedSummary() const
{
    return closedSummary_.data();
}

// Shows the session as stored, read back from the database rather than taken from the closing
// dialog. A missing row or a failed read gives nullptr, and the closing itself stands.
PosSessionsViewDetails* CashSessionController::showClosedSummary(const QString& sessionId)
{
    if (!page_) return nullptr;
    PosSessionsViewDetails* dialog = nullptr;
    try {
        const auto stored = db_.posSessions().findByKey(sessionId);
        if (!stored) return nullptr;
        dialog = new PosSessionsViewDetails(db_, *stored, page_);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the closed POS session"), error);
        return nullptr;
    }
    dialog->setObjectName(QStringLiteral("closedSessionSummary"));
    dialog->enablePrint();
    connect(dialog, &PosSessionsViewDetails::printRequested, this, [this, dialog] {
        print(dialog, dialog->summary(), dialog->count());
    });
    // Remembered so that closedSummary can hand out the dialog.
    closedSummary_ = dialog;
    // The empty callback is deliberate: viewing a summary has no result to act on.
    return openDialogForResult(dialog, page_, std::function<void(int)>());
}

// Both dialogs print through here, so replacing printer_ changes the output of both.
void CashSessionController::print(QWidget* dialog, const CashSessionSummary& summary,
                                  const std::optional<CashSessionCount>& count)
{
    printSessionSummary(this, dialog, printer_, summary, count);
}

}  // namespace orvo

#include "moc_cash_session_controller.cpp"
