/*
 * Keeps the sync status the views read and emits changed() when part of it moves.
 * watchCurrentFile() binds the service to the open business file, subscribes to its table changes
 * and loads its stored result. From then on table changes reach recount() through a delay timer,
 * while a finished run goes through onRunFinished(), which updates the offline state, stores the
 * result and recounts directly. file_ ties these paths together: counts and results are taken over
 * only when they belong to it.
 */
#include "app/services/sync/sync_status_service.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "app/data/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/connection_limit.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_progress_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

namespace orvo {

SyncStatusService& SyncStatusService::instance()
{
    // Allocated once and never deleted, so no destructor of it runs while the process exits.
    static SyncStatusService* service = new SyncStatusService();
    return *service;
}

SyncStatusService::SyncStatusService()
{
    if (QCoreApplication::instance()) moveToThread(QCoreApplication::instance()->thread());
    recount_.setSingleShot(true);
    recount_.setInterval(kRecountDelayMs);
    connect(&recount_, &QTimer::timeout, this, &SyncStatusService::recount);
    auto& progress = SyncProgressService::instance();
    connect(&progress, &SyncProgressService::runFinished, this, &SyncStatusService::onRunFinished);
    connect(&progress, &SyncProgressService::syncingChanged, this, &SyncStatusService::changed);
    connect(&ConnectivityService::instance(), &ConnectivityService::connectedChanged, this, [this](bool connected) {
        // A regained connection clears what the last run reported; a lost one needs no flag,
        // because isOffline() asks the connectivity service too.
        if (connected) runOffline_ = false;
        emit changed();
    });
}

QString SyncStatusService::resultKey(const QString& file)
{
    // The key holds the first 16 hex digits of the path's hash, so each path has its own short
    // entry; a file that is moved starts without a last result.
    const QByteArray hash = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("sync.last_result_") + QString::fromLatin1(hash);
}

bool SyncStatusService::isOffline() const
{
    return runOffline_ || !ConnectivityService::instance().isPostgresConnected();
}

bool SyncStatusService::isSyncing() const
{
    return SyncProgressService::instance().isSyncRunning() || AutoSyncService::instance().isProcessingQueue();
}

void SyncStatusService::watchCurrentFile()
{
    const QString file = AppDatabase::hasInstance() ? AppDatabase::getInstance().connection().path() : QString();
    // Calling this again for the same file keeps the subscription and the last result and only
    // counts afresh.
    if (file == file_) {
        recount();
        return;
    }
    file_ = file;
    // The old file's subscription, result and counts go before the new ones are set up, so nothing
    // of one account shows under the next.
    tableChanges_.reset();
    last_.reset();
    backlog_.clear();
    if (!file_.isEmpty()) {
        QPointer<SyncStatusService> self(this);
        // Every feature is accepted here, while recount() asks for the enabled ones. A feature
        // switched on later is therefore already being watched.
        const QStringList synced = SyncBacklog::tablesFor([](const QString&) { return true; });
        tableChanges_ = std::make_unique<sql::ChangeSubscription>(
            AppDatabase::getInstance().connection().subscribe([self, synced](const QSet<QString>& tables) {
                // The callback holds a guarded pointer, so a call arriving after the service is
                // gone does nothing.
                if (!self) return;
                for (const QString& t : tables)
                    if (synced.contains(t)) {
                        // start() restarts a timer that is already running: changes at 0, 100 and
                        // 200 ms lead to one count at about 450 ms. One synced table is enough, so
                        // the loop ends here.
                        self->recount_.start();
                        return;
                    }
            }));
        load();
    }
    recount();
}

void SyncStatusService::recount()
{
    std::vector<BacklogTable> counted;
    // If another file has been opened since watchCurrentFile(), nothing is counted and the old
    // backlog gives way to an empty one.
    const bool same = AppDatabase::hasInstance() && AppDatabase::getInstance().connection().path() == file_;
    if (same && !file_.isEmpty()) {
        try {
            const auto& sync = AutoSyncService::instance();
            counted = SyncBacklog(AppDatabase::getInstance().connection())
                          .count(SyncBacklog::tablesFor([&sync](const QString& f) { return sync.isFeatureEnabled(f); }));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Could not count the unsent rows"), error);
            // A failed count leaves the previous numbers standing instead of showing none unsent.
            return;
        }
    }
    // Views are told only about a real difference, so repeated counts with equal results cause no
    // redraws.
    if (counted == backlog_) return;
    backlog_ = std::move(counted);
    emit changed();
}

void SyncStatusService::onRunFinished(const SyncRunResult& result)
{
    auto& connectivity = ConnectivityService::instance();
    // A session limit reached is an answer of the server, not its absence:
    // the status does not turn offline for it (the result says the limit).
    const bool limited = ConnectionLimit::reached(result.error, ConnectionLimit::kUserSessions).has_value();
    // An offline result caused by the session limit falls through to the branches below and counts
    // as an answer. A stopped run matches no branch and leaves the offline state as it was.
    if (result.outcome == SyncRunResult::Outcome::offline && !limited) {
        runOffline_ = true;
        connectivity.reportServerUnreachable();
    } else if (result.outcome != SyncRunResult::Outcome::stopped && !connectivity.isPostgresConnected()) {
        runOffline_ = false;
        connectivity.reportServerAnswered();
    } else if (result.outcome != SyncRunResult::Outcome::stopped) {
        runOffline_ = false;
    }
    // Stored under the result's own file, which need not be the one being watched.
    if (!result.file.isEmpty()) store(result);
    // Another user's run (signed out meanwhile) is kept for that user alone.
    if (result.file.isEmpty() || result.file == file_) {
        last_ = result;
        recount();
    }
    emit changed();
}

void SyncStatusService::store(const SyncRunResult& result)
{
    try {
        Preferences::setString(resultKey(result.file),
                               QString::fromUtf8(QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not keep the sync result"), error);
    }
}

void SyncStatusService::load()
{
    const auto text = Preferences::getString(resultKey(file_));
    // With nothing stored, last_ stays empty, as watchCurrentFile() reset it just before.
    if (!text) return;
    const QJsonDocument json = QJsonDocument::fromJson(text->toUtf8());
    last_ = json.isObject() ? SyncRunResult::fromJson(json.object()) : std::nullopt;
    // The JSON does not carry the file, so it is filled in from the one whose key was read.
    if (last_) last_->file = file_;
}

}  // namespace orvo

#include "moc_sync_status_service.cpp"
