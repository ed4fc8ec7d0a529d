/*
 * Shows a marker with the time the till went offline and what waits to be sent, and hides it while
 * the server answers. The timer, both server callbacks and a language change lead to refresh(),
 * which lets setOffline() settle visibility, timer and start time, then rebuilds the label from
 * the unsent rows. The start time is the shared state: it is set exactly while the marker is
 * offline. The sync-run callback also looks for a restore notice and shows it in a snack bar.
 */
#include "app/features/pos/widgets/till_offline_marker.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/plural_rules.h"
#include "app/services/sync/server_history.h"
#include "app/services/sync/sync_backlog.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace orvo {

namespace {

// In the till's language, as the rest of its page.
QString markerText(const char* english, const char* arabic)
{
    return QString::fromUtf8(AppLocalizations::of().localeName() == QLatin1String("ar") ? arabic : english);
}

// "1 sale and 3 changes": English counts its nouns (each takes an s for
// more than one); the Arabic line reads the same for every count.
QString waitingText(const char* englishFormat, const char* arabicFormat, qint64 sales, qint64 changes,
                    QLatin1String change = QLatin1String("change"))
{
    // The Arabic format takes the bare numbers, so the change noun matters to English alone.
    if (AppLocalizations::of().localeName() == QLatin1String("ar"))
        return QString::fromUtf8(arabicFormat).arg(sales).arg(changes);
    const auto counted = [](qint64 n, QLatin1String noun) {
        // A count of 1 gives "1 sale", 3 gives "3 sales".
        return PluralRules::select(QStringLiteral("en"), n,
                                   {.one = QStringLiteral("1 ") + noun, .other = QStringLiteral("%1 %2s").arg(n).arg(noun)});
    };
    return QString::fromUtf8(englishFormat).arg(counted(sales, QLatin1String("sale")), counted(changes, change));
}

struct Waiting {
    int sales = 0;
    int changes = 0;
};

// Every synced table counts, whatever its module: a row waits either way.
Waiting waitingIn(AppDatabase& db)
{
    Waiting w;
    try {
        SyncBacklog backlog(db.connection());
        for (const BacklogTable& t : backlog.count(SyncBacklog::tablesFor([](const QString&) { return true; }))) {
            // Invoice lines go into neither count: an unsent sale with three lines reads as 1
            // sale, not as 1 sale and 3 changes.
            if (t.table == QLatin1String("invoices"))
                w.sales += t.unsent;
            else if (t.table != QLatin1String("invoice_lines"))
                w.changes += t.unsent;
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not count what waits for the server"), error);
    }
    return w;
}

}  // namespace

// The database is held by reference and must outlive the marker.
TillOfflineMarker::TillOfflineMarker(AppDatabase& db, TillServerState server, QWidget* parent)
    : QWidget(parent), db_(db), server_(std::move(server))
{
    setObjectName(QStringLiteral("tillOfflineMarker"));
    // A plain widget paints its style sheet's background only when told to.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("tillOfflineText"));
    const auto& scheme = AppTheme::current().scheme;
    // The error pair of the scheme keeps its contrast in both themes.
    setStyleSheet(QStringLiteral("#tillOfflineMarker { background: %1; border-radius: 12px; } "
                                 "#tillOfflineText { color: %2; font-weight: 600; }")
                      .arg(scheme.error.name(), scheme.onError.name()));
    row->addWidget(label_);
    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &TillOfflineMarker::refresh);
    // Either hook may be empty. The timer runs only while offline, so with neither hook an online
    // marker is read again only on a language change or a direct refresh().
    if (server_.watchAnswers) server_.watchAnswers(this, [this] { refresh(); });
    if (server_.watchSyncRuns)
        server_.watchSyncRuns(this, [this] {
            refresh();
            tellRestoredServer();
        });
    refresh();
}

QString TillOfflineMarker::text() const
{
    // isHidden() asks whether the marker itself was hidden, so the text can be read even before
    // the parent window is shown.
    return isHidden() ? QString() : label_->text();
}

void TillOfflineMarker::refresh()
{
    // Without an answers hook the till counts as online.
    setOffline(server_.answers && !server_.answers());
    // Online ends here, before the backlog is read.
    if (!offlineSince_) return;
    const Waiting w = waitingIn(db_);
    const QString since = offlineSince_->time().toString(QStringLiteral("HH:mm"));
    QString text = markerText("Offline since %1", "بدون اتصال منذ %1").arg(since);
    if (w.sales == 0 && w.changes == 0)
        text += markerText(" · nothing waits for the server", " · لا شيء بانتظار الخادم");
    else
        text += waitingText(" · %1 and %2 wait for the server", " · %1 مبيعات و%2 تغييرات بانتظار الخادم", w.sales,
                            w.changes);
    label_->setText(text);
}

void TillOfflineMarker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The label holds finished text, so a new language needs it built again.
    if (event->type() == QEvent::LanguageChange) refresh();
}

void TillOfflineMarker::setOffline(bool offline)
{
    // Only the first offline reading sets the time; the repeated refreshes would otherwise move it
    // forward.
    if (offline && !offlineSince_) offlineSince_ = QDateTime::currentDateTime();
    if (!offline) offlineSince_.reset();
    setVisible(offline);
    // Starting a running timer begins its interval anew, so callbacks arriving close together
    // would keep putting off the next count.
    if (offline && !timer_->isActive()) timer_->start();
    if (!offline) timer_->stop();
}

void TillOfflineMarker::tellRestoredServer()
{
    try {
        const auto notice = ServerHistory::takeNotice(db_);
        if (!notice) return;
        QString text = markerText("The server was restored or replaced by its replica.",
                                         "استُعيد الخادم أو حلّت نسخته المتماثلة محله.");
        // With 1 sale and 2 others the English text says "1 sale and 2 other changes"; with both
        // at zero nothing had to be sent again.
        if (notice->sales == 0 && notice->others == 0)
            text += markerText(" It had everything this till sent.", " كان لديه كل ما أرسلته نقطة البيع هذه.");
        else
            text += waitingText(" It no longer had %1 and %2 of this till: they were sent again, with their own "
                                "numbers.",
                                " لم يعد لديه %1 مبيعات و%2 تغييرات أخرى من نقطة البيع هذه: أُرسلت مجددًا "
                                "بأرقامها نفسها.",
                                notice->sales, notice->others, QLatin1String("other change"));
        EnhancedSnackBar::showInfo(this, text);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not read what the sync sent again"), error);
    }
}

}  // namespace orvo
