/*
 * Sends unsent rows before a sign-out or a window close, then runs the caller's callback. start()
 * runs it at once when nothing waits; otherwise it opens the dialog and startSync() sets the queue
 * going. The queue's idle signal leads back to onQueueIdle(), which starts the full sync, accepts
 * and runs the callback, or turns to the question in showLeftUnsent(). That second stage is final:
 * progress and idle signals are ignored from then on, and only the buttons decide. Both purposes
 * share this path and differ in their texts, their log prefix and the time limit of the close.
 */
#include "app/pages/sign_out_sync_dialog.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/l10n/sync_texts.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

void SignOutSyncDialog::run(QWidget* parent, const SignOutSyncServices& services, std::function<void()> signOut)
{
    (void)start(parent, services, std::move(signOut), Purpose::signOut, 0);
}

SignOutSyncDialog* SignOutSyncDialog::runBeforeClose(QWidget* parent, const SignOutSyncServices& services,
                                                     std::function<void()> close, int boundMs)
{
    return start(parent, services, std::move(close), Purpose::close, boundMs);
}

SignOutSyncDialog* SignOutSyncDialog::start(QWidget* parent, const SignOutSyncServices& services,
                                            std::function<void()> done, Purpose purpose, int boundMs)
{
    SyncStatusService& status = services.status;
    status.watchCurrentFile();
    // A running sync holds the user back even with no row unsent; the dialog then shows the text
    // about finishing the sync instead of a number of rows.
    if (status.unsentCount() == 0 && !status.isSyncing()) {
        if (done) done();
        return nullptr;
    }
    auto* dialog = new SignOutSyncDialog(parent, services, std::move(done), purpose);
    // Opened before the sync starts, because startSync() may go straight to the question, which
    // sizes the dialog and moves the focus. open() does not block, so the caller goes on while the
    // dialog is up.
    dialog->open();
    dialog->startSync();
    if (purpose != Purpose::close) return dialog;
    // Closing waits only so long: what is not up by then goes at the next start.
    QTimer::singleShot(boundMs, dialog, [dialog] {
        if (dialog->stage_ != Stage::syncing || dialog->result() == QDialog::Accepted) return;
        AppLogger::w(QStringLiteral("Close: the rows did not go up in time"));
        dialog->services_.sync.cancelAll();
        // Does not wait for the current transaction to end: an idle signal that comes later finds
        // the stage changed and does nothing.
        dialog->showLeftUnsent();
    });
    return dialog;
}

// `services_` holds references, so the three services must outlive the dialog. `signOut_` holds
// the callback of either purpose, the close's as well.
SignOutSyncDialog::SignOutSyncDialog(QWidget* parent, const SignOutSyncServices& services,
                                     std::function<void()> signOut, Purpose purpose)
    : QDialog(parent), services_(services), signOut_(std::move(signOut)), purpose_(purpose)
{
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    setObjectName(QStringLiteral("signOutSyncDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    const bool closing = purpose_ == Purpose::close;
    setWindowTitle(closing ? texts.closing() : texts.logout());
    setLayoutDirection(AppLocalizations::of(this).localeName() == QLatin1String("ar") && !LocaleService::instance().forceLtr()
                           ? Qt::RightToLeft
                           : Qt::LeftToRight);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("signOutMessage"));
    message_->setWordWrap(true);
    column->addWidget(message_);
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("signOutProgress"));
    progress_->setWordWrap(true);
    column->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [this, buttons](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    cancel_ = button(texts.cancel(), "signOutCancelSync");
    stay_ = button(closing ? texts.keepOpen() : texts.staySignedIn(), "signOutStay");
    signOutAnyway_ = button(closing ? texts.closeAnyway() : texts.signOutAnyway(), "signOutAnyway");
    // Staying is the filled choice; leaving rows behind is the quieter one.
    cancel_->setProperty("variant", QStringLiteral("text"));
    signOutAnyway_->setProperty("variant", QStringLiteral("outlined"));
    column->addLayout(buttons);
    // All the buttons exist from the start; a change of stage only hides and shows them.
    stay_->hide();
    signOutAnyway_->hide();
    cancel_->setFocus();
    connect(cancel_, &QPushButton::clicked, this, &SignOutSyncDialog::cancelSync);
    connect(stay_, &QPushButton::clicked, this, &QDialog::reject);
    connect(signOutAnyway_, &QPushButton::clicked, this, [this] {
        // Copied first: should the callback destroy the dialog, the function that is running must
        // not go with it.
        const auto signOut = signOut_;
        accept();
        if (signOut) signOut();
    });
    connect(&services_.progress, &SyncProgressService::progressChanged, this, [this](const SyncProgress& p) {
        if (stage_ != Stage::syncing) return;
        progress_->setText(p.total > 0 ? QStringLiteral("%1 (%2/%3)").arg(p.message).arg(p.processed).arg(p.total)
                                       : p.message);
        fitToTexts();
    });
    // Connected before start() calls startSync(), so a queue that falls idle during that call is
    // not missed.
    connect(&services_.sync, &AutoSyncService::queueIdle, this, &SignOutSyncDialog::onQueueIdle);
}

// Can run twice for one dialog: start() calls it first, and if the queue is busy it only sets the
// text and waits; onQueueIdle() then calls it again to start the full sync.
void SignOutSyncDialog::startSync()
{
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    SyncStatusService& status = services_.status;
    const int unsent = status.unsentCount();
    if (purpose_ == Purpose::close)
        message_->setText(unsent > 0 ? texts.sendingBeforeClose(unsent) : texts.finishingSyncBeforeClose());
    else
        message_->setText(unsent > 0 ? texts.sendingBeforeSignOut(unsent) : texts.finishingSync());
    fitToTexts();
    AutoSyncService& sync = services_.sync;
    // A run that goes on is let finish; the full sync follows once the queue is idle.
    if (sync.isProcessingQueue()) return;
    // Set before the trigger, so an idle signal sent from inside that call counts as the end of
    // the full sync and does not start another.
    manualStarted_ = true;
    // Queued but not running: nothing can run it now (the sync service did not start).
    if (!sync.triggerManualSync() || !sync.isProcessingQueue()) {
        AppLogger::w(logPrefix() + QStringLiteral("the sync before it could not start"));
        showLeftUnsent();
    }
}

// Say the dialog opened on a running queue and 2 rows are left at the first idle: the full sync
// has not been started, so it starts now. At the second idle 2 rows left bring the question, while
// 0 accepts and runs the callback. A first idle with 0 left needs no full sync.
void SignOutSyncDialog::onQueueIdle()
{
    // An accepted dialog lives on until its deferred deletion; without this test a late idle
    // signal would run the callback again.
    if (stage_ != Stage::syncing || result() == QDialog::Accepted) return;
    SyncStatusService& status = services_.status;
    status.recount();
    if (!manualStarted_ && !cancelled_ && status.unsentCount() > 0) {
        startSync();
        return;
    }
    if (status.unsentCount() > 0) {
        showLeftUnsent();
        return;
    }
    AppLogger::i(logPrefix() + QStringLiteral("every row went up"));
    const auto signOut = signOut_;
    accept();
    if (signOut) signOut();
}

void SignOutSyncDialog::cancelSync()
{
    // Rules out a further full sync in onQueueIdle(). Cancelling does not always bring the
    // question: if no row is left unsent by then, the sign-out or close goes ahead.
    cancelled_ = true;
    cancel_->setEnabled(false);
    AutoSyncService& sync = services_.sync;
    const bool running = sync.isProcessingQueue();
    // Waiting requests are dropped (none runs after the user left); a running
    // one ends after its current transaction and the queue then says it is idle.
    sync.cancelAll();
    // With nothing running no idle signal is to be expected, so the outcome is settled here.
    if (!running) onQueueIdle();
}

void SignOutSyncDialog::showLeftUnsent()
{
    // Set first, so that signals arriving from here on are ignored.
    stage_ = Stage::leftUnsent;
    SyncStatusService& status = services_.status;
    status.recount();
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    const auto session = UserSession::current();
    const QString user = session ? session->username() : QString();
    QStringList tables;
    for (const BacklogTable& t : status.backlog()) tables << QStringLiteral("%1 %2").arg(t.table).arg(t.unsent);
    AppLogger::w(logPrefix() + QStringLiteral("rows not sent: %1 (%2)").arg(status.unsentCount()).arg(tables.join(QStringLiteral(", "))));
    message_->setText(purpose_ == Purpose::close ? texts.leftUnsentAtClose(status.unsentCount())
                                                 : texts.leftUnsent(status.unsentCount(), user));
    progress_->clear();
    progress_->hide();
    cancel_->hide();
    stay_->show();
    signOutAnyway_->show();
    // These buttons are wider than the one they replace (much so in Arabic).
    fitToTexts();
    // The button that had the focus is now hidden; with the focus here the keyboard's first choice
    // is the one that leaves no rows behind.
    stay_->setFocus();
}

QString SignOutSyncDialog::logPrefix() const
{
    return purpose_ == Purpose::close ? QStringLiteral("Close: ") : QStringLiteral("Sign-out: ");
}

void SignOutSyncDialog::fitToTexts()
{
    // The new texts have only marked the layout as outdated; this works it out now, so the hints
    // read below belong to them.
    layout()->activate();
    // Wider when the texts ask for it, but exactly as high as this stage's
    // texts and buttons: a height kept from the sending stage left empty
    // space below the shorter question, or cut a longer one.
    const int wide = std::max(width(), sizeHint().width());
    resize(wide, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wide) : sizeHint().height());
}

}  // namespace orvo

#include "moc_sign_out_sync_dialog.cpp"
