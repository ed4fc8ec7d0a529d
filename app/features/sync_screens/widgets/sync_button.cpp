/*
 * Two flags drive the widget: isSyncing_, set by the progress service, and autoSyncRunning_, read
 * from the queue status by a timer. A change of either ends in refresh(), which rewrites the
 * button, decides whether the panel shows, and finishes with renderStatus() for the two text
 * lines. A press only hands the request to AutoSyncService; how the run went comes back through
 * the services' signals. A change in SyncStatusService goes straight to renderStatus(), since it
 * touches neither button nor panel.
 */
#include "app/features/sync_screens/widgets/sync_button.h"

#include "app/core/app_logger.h"
#include "app/features/sync_screens/widgets/busy_button.h"
#include "app/features/sync_screens/widgets/sync_progress_indicator.h"
#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/features/sync_screens/widgets/sync_result_text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/sync_texts.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_status_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/text_look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

SyncButton::SyncButton(const SyncScreenServices& services, QWidget* parent)
    : QWidget(parent), progress_(services.progress), autoSync_(services.autoSync), completion_(services.completion),
      statusService_(services.status)
{
    setObjectName(QStringLiteral("syncButton"));
    // Read before the children are built, because the indicator takes it as its first visibility;
    // a button created in the middle of a run starts out right.
    isSyncing_ = progress_.isSyncRunning();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The indicator listens to progress_ by itself. It connects here, before the button's own
    // progressChanged handler below, so it already holds the new report when refresh() shows it.
    indicator_ = new SyncProgressIndicator(&progress_, isSyncing_, progress_.lastProgress(), this);
    column->addWidget(indicator_);
    button_ = new BusyButton(AppLocalizations::of(this).sync().syncNow(), SyncIcons::sync, BusyButton::Look::filled, this);
    button_->setObjectName(QStringLiteral("syncNowButton"));
    column->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, &SyncButton::startSync);
    const auto addLine = [this, column](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
        return label;
    };
    status_ = addLine(QStringLiteral("syncStatusLine"));
    result_ = addLine(QStringLiteral("syncResultLine"));
    // Both labels must exist by now, as renderStatus() writes to them. Connecting before the watch
    // starts means a change announced during that call is still heard.
    connect(&statusService_, &SyncStatusService::changed, this, &SyncButton::renderStatus);
    statusService_.watchCurrentFile();

    // A first reading, so the label need not wait for the first poll. It may call refresh(), so
    // button, indicator and labels have to be built above it.
    updateAutoSyncStatus();
    connect(&progress_, &SyncProgressService::syncingChanged, this, &SyncButton::setSyncing);
    connect(&progress_, &SyncProgressService::progressChanged, this, [this](const SyncProgress& p) {
        latest_ = p;
        refresh();
    });
    // The timer is the button's child: it stops with it.
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &SyncButton::updateAutoSyncStatus);
    poll_.start();
    AppLogger::i(QStringLiteral("SyncButton initialized with isSyncing: ") + boolText(isSyncing_) +
                 QStringLiteral(", autoSyncRunning: ") + boolText(autoSyncRunning_));
    connect(&completion_, &SyncCompletionService::completed, this, &SyncButton::onCompleted);
    // Needed even after the calls above: updateAutoSyncStatus() refreshes only on a change, so
    // with an idle queue the status line would still be empty.
    refresh();
}

// A full sync takes precedence: with both flags set the button reads "Syncing…".
QString SyncButton::buttonLabel() const
{
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    if (isSyncing_) return texts.syncing();
    if (autoSyncRunning_) return texts.autoSyncRunning();
    return texts.syncNow();
}

void SyncButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A flag changed while the button was away from the screen.
    setSyncing(progress_.isSyncRunning());
}

void SyncButton::setSyncing(bool syncing)
{
    // showEvent() and the signal can both report the same state. Without this check a repeated
    // true, coming after the run's closing report, would wipe that report.
    if (syncing == isSyncing_) return;
    isSyncing_ = syncing;
    // The last run's closing report ("Sync failed: …", 100 %) is not this
    // run's: until this one reports, the panel shows nothing.
    if (syncing) {
        // Only a finished report is dropped. One that reached the button before the flag did, say
        // 10 of 200 and not complete, belongs to the new run and stays.
        if (latest_ && latest_->complete) latest_.reset();
        indicator_->forgetFinishedRun();
    }
    refresh();
}

// The queue counts as running when it is being processed or still holds entries: isProcessingQueue
// false with queueLength 3 gives true. Missing keys read as false and 0. The refresh happens only
// when the result differs, so an idle poll does not restyle the labels twice a second.
void SyncButton::updateAutoSyncStatus()
{
    try {
        const QVariantMap status = autoSync_.getStatus();
        const bool running = status.value(QStringLiteral("isProcessingQueue")).toBool() ||
                             status.value(QStringLiteral("queueLength"), 0).toInt() > 0;
        if (running == autoSyncRunning_) return;
        autoSyncRunning_ = running;
        refresh();
    } catch (...) {
        // A status that cannot be read leaves the flags as they are.
    }
}

void SyncButton::startSync()
{
    // The method is public, so the disabled button alone would not keep a second run from being
    // requested.
    if (isSyncing_ || autoSyncRunning_) return;
    try {
        // A refusal is logged by the service; the flags tell the rest.
        (void)autoSync_.triggerManualSync();
        // Picks up the queue's new state at once instead of at the next poll.
        updateAutoSyncStatus();
    } catch (const std::exception& error) {
        // Reached for an exception from the trigger, since updateAutoSyncStatus() swallows its
        // own.
        progress_.resetSyncStatus();
        EnhancedSnackBar::showError(this, AppLocalizations::of(this).sync().failed(QString::fromUtf8(error.what())));
    }
}

void SyncButton::onCompleted(const SyncCompletionEvent& event)
{
    if (event.success) return;
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    // Driver messages come on several lines with a tab before the hint; a
    // notice reads them as one sentence.
    const QString reason = event.errorMessage.value_or(QString()).simplified();
    // An absent, empty or blank message is empty after simplified(), and all three are shown as
    // unknownError().
    EnhancedSnackBar::showError(this, texts.failed(reason.isEmpty() ? texts.unknownError() : reason),
                                EnhancedSnackBar::Duration(5000));
}

void SyncButton::refresh()
{
    const bool busy = isSyncing_ || autoSyncRunning_;
    button_->setLabel(buttonLabel());
    button_->setBusy(busy);
    button_->setEnabled(!busy);
    // An unfinished report shows the panel even when no full sync is flagged, for example 40 of
    // 100 with isSyncing_ false. Once that report is complete, only isSyncing_ keeps the panel up.
    indicator_->setShown((latest_ && !latest_->complete) || isSyncing_);
    renderStatus();
}

void SyncButton::renderStatus()
{
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    const ThemeData& theme = AppTheme::current();
    const AppColors& colors = theme.colors;
    const auto tone = [&theme](const QColor& c) { return readableTone(c, theme.cardColor); };
    const int unsent = statusService_.unsentCount();
    // A run under way is asking the server anew: the last run's "Offline"
    // would stand beside rows coming in, so it waits for this run's answer.
    const bool offline = statusService_.isOffline() && !isSyncing_;
    QString line = texts.unsentNow(unsent);
    if (offline) line = texts.offline() + QStringLiteral(" · ") + line;
    status_->setText(line);
    // Being offline is a warning even with nothing unsent; the success colour needs both a
    // reachable server and a count of 0.
    TextLook::apply(status_, 13, QFont::Medium, tone(offline || unsent > 0 ? colors.warningDark : colors.success));
    const auto& last = statusService_.lastResult();
    // Set before the early return, so the line is hidden when there is no last result. During a
    // run the line is hidden too, but its text is still kept current below.
    result_->setVisible(last.has_value() && !isSyncing_);
    if (!last) return;
    result_->setText(texts.lastRunAt(SyncResultText::when(last->finishedAt, texts)) + QStringLiteral(" — ") +
                     SyncResultText::headline(*last, texts));
    TextLook::apply(result_, 13, QFont::Normal, tone(last->completed() ? colors.textSecondary : colors.error));
}

}  // namespace orvo

#include "moc_sync_button.cpp"
