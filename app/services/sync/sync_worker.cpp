#include "app/services/sync/sync_worker.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/rows_waiting_on_device.h"
#include "app/services/sync/server_history.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/table_change_relay.h"
#include "app/services/sync/ui_call.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace orvo {

bool SyncWorker::isAnnouncingRunChanges()
{
    return TableChangeRelay::isAnnouncing();
}

// What a run asks of the world, answered for the account the run started with.
class SyncWorker::Environment : public SyncRunEnvironment {
public:
    Environment(const SyncWorker& worker, int ticket, std::shared_ptr<UserSession> session,
                std::optional<QString> database)
        : worker_(worker), ticket_(ticket), session_(session), hadSession_(session != nullptr),
          database_(std::move(database))
    {
    }

    void checkAppVersion() override
    {
        if (worker_.options_.versionCheck) {
            worker_.options_.versionCheck();
            return;
        }
        // On the run's own connection: a run opens one, the check included.
        std::shared_ptr<pqxx::connection> connection;
        try {
            connection = SyncConnection::open();
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error syncing app version: ") + PostgresService::redactedError(error));
            return;
        }
        PostgresService::instance().syncAppVersion(*connection);
    }
    bool isFeatureEnabled(const QString& featureId) override
    {
        AutoSyncService& sync = worker_.scheduler_;
        // The switches in memory are the signed-in user's: asked on the UI
        // thread with the session, so another user's never gate this run.
        // By value: a run told to stop gives up waiting, and this object may be gone when it runs.
        return UiCall::run<bool>(&sync, [&sync, featureId, session = session_, had = hadSession_, database = database_] {
            const bool on = sync.isFeatureEnabled(featureId);
            requireSameAccount(session, had, database);
            return on;
        });
    }
    std::optional<QString> accountDatabase() override { return database_; }
    void checkStillCurrent() override
    {
        if (worker_.stopping_.load()) throw SyncRunEnded(QStringLiteral("the program is closing"));
        if (worker_.cancelled_.load() == ticket_) throw SyncRunEnded(QStringLiteral("cancelled"));
        requireSameAccount(session_, hadSession_, database_);
    }
    void triggerSupabaseNurserySync() override
    {
        worker_.scheduler_.requestFollowUp(SyncRequestType::supabaseNurserySync);
    }
    SyncClashResolver productClashResolver() override { return worker_.scheduler_.productClashResolver(); }

private:
    static void requireSameAccount(const std::weak_ptr<UserSession>& session, bool hadSession,
                                   const std::optional<QString>& database)
    {
        const auto now = UserSession::current();
        const bool same = hadSession ? (now && now == session.lock()) : !now;
        if (!same || PostgresService::instance().dbname() != database)
            throw SyncRunEnded(QStringLiteral("the account it started with is no longer signed in"));
    }

    const SyncWorker& worker_;
    int ticket_;
    std::weak_ptr<UserSession> session_;
    bool hadSession_;
    std::optional<QString> database_;
};

SyncWorker::SyncWorker(AutoSyncService& scheduler, std::unique_ptr<SyncServiceRegistry> registry, Options options)
    : scheduler_(scheduler), registry_(std::move(registry)), options_(std::move(options)), workerContext_(std::make_unique<QObject>())
{
    if (QCoreApplication::instance()) uiContext_.moveToThread(QCoreApplication::instance()->thread());
    thread_.setObjectName(QStringLiteral("sync worker"));
    workerContext_->moveToThread(&thread_);
}

SyncWorker::~SyncWorker()
{
    stop();
}

void SyncWorker::execute(const SyncRequest& request, std::function<void(Outcome, const QString&)> done)
{
    if (stopping_.load()) {
        QMetaObject::invokeMethod(&uiContext_, [done] { done(Outcome::ended, QString()); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        workerContext_.get(), [this, request, ticket = ++handed_, done] { run(request, ticket, done); },
        Qt::QueuedConnection);
    std::call_once(started_, [this] { thread_.start(); });
}

void SyncWorker::run(const SyncRequest& request, int ticket,
                     const std::function<void(Outcome, const QString&)>& done)
{
    Outcome outcome = Outcome::succeeded;
    QString error;
    try {
        const auto session = UserSession::current();
        const auto database = PostgresService::instance().dbname();
        if (!database) {
            // Every step would skip: the run says so instead of reporting its chain completed.
            const QString why = QStringLiteral("Sync skipped: no user logged in");
            AppLogger::w(why + QStringLiteral(" - ") + request.description);
            SyncCompletionService::instance().notifySyncFailed(why, syncRequestTypeName(request.type));
            QMetaObject::invokeMethod(&uiContext_, [done, why] { done(Outcome::ended, why); }, Qt::QueuedConnection);
            return;
        }
        Environment environment(*this, ticket, session, database);
        environment.checkStillCurrent();
        std::unique_ptr<AppDatabase> db;
        if (session) {
            try {
                db = AppDatabase::openForWorker();
                db->stopReportingWrites();  // the server's rows: the relay below shows them, they ask for nothing
            } catch (const NoOpenDatabaseError&) {
                // Signed out meanwhile: the first step's check ends the run.
            }
        }
        std::optional<TableChangeRelay> relay;
        if (db) relay.emplace(&uiContext_, db->connection());
        SyncRun scope(db.get(), [&environment] { environment.checkStillCurrent(); });
        // What a table's sync wrote shows once it is done, not after each of its pages.
        scope.setStepEnded([&relay] {
            if (relay) relay->flush();
        });
        setActiveRun(&scope);
        struct Leave {
            SyncWorker& worker;
            ~Leave() { worker.setActiveRun(nullptr); }
        } leave{*this};
        SyncChainRunner(*registry_, environment).executeSync(request);
        if (db && (request.type == SyncRequestType::manual || request.type == SyncRequestType::periodic))
            sendLeftBehind(request, environment, *db);
    } catch (const SyncRunEnded& ended) {
        outcome = Outcome::ended;
        error = QString::fromUtf8(ended.what());
    } catch (const std::exception& failure) {
        // A statement cancelled because the program is closing is not a failure to retry.
        outcome = stopping_.load() ? Outcome::ended : Outcome::failed;
        error = QString::fromUtf8(failure.what());
    }
    QMetaObject::invokeMethod(&uiContext_, [done, outcome, error] { done(outcome, error); }, Qt::QueuedConnection);
}

// On a shared till, what another user of this business left unsent here
// (signed out offline) is the business's: it goes up with this sign-in's
// right, each file in a run of its own. Only files whose recorded server
// history is this file's (the same business database) are sent.
void SyncWorker::sendLeftBehind(const SyncRequest& request, Environment& environment, AppDatabase& own)
{
    const auto historyOf = [](sql::Connection& c) -> std::optional<QString> {
        const auto value = c.queryValue("SELECT last_pulled_at FROM sync_states WHERE entity = ?", {ServerHistory::kEntity});
        if (!value || value->isNull() || value->text().isEmpty()) return std::nullopt;
        return value->text();
    };
    const auto history = historyOf(own.connection());
    if (!history) return;
    static const QRegularExpression kUserFile(QStringLiteral("^app_(.+)\\.db$"));
    const QFileInfo file(own.connection().path());
    const auto match = kUserFile.match(file.fileName());
    if (!match.hasMatch()) return;
    for (const UserRowsWaiting& waiting : RowsWaitingOnDevice::find(file.absolutePath(), match.captured(1))) {
        environment.checkStillCurrent();
        const QString path = file.absoluteDir().filePath(QStringLiteral("app_%1.db").arg(waiting.username));
        try {
            const std::unique_ptr<AppDatabase> other = AppDatabase::open(path);
            if (historyOf(other->connection()) != history) continue;  // another business's file
            other->stopReportingWrites();
            AppLogger::i(QStringLiteral("Sending %1 rows %2 left unsent on this device").arg(waiting.unsent).arg(waiting.username));
            SyncRun scope(other.get(), [&environment] { environment.checkStillCurrent(); });
            setActiveRun(&scope);
            struct Leave {
                SyncWorker& worker;
                ~Leave() { worker.setActiveRun(nullptr); }
            } leave{*this};
            SyncChainRunner(*registry_, environment).executeSync(request);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Could not send the rows %1 left on this device").arg(waiting.username), error);
        }
    }
}

void SyncWorker::stop()
{
    if (stopping_.exchange(true)) return;
    AppLogger::i(QStringLiteral("Stopping the sync worker"));
    // The running request returns at its next step or batch; later ones never start.
    thread_.quit();
    if (!thread_.wait(QDeadlineTimer(kCancelGraceMs))) {
        // A statement waiting on the server (a row lock, a slow table) would
        // hold the closing window up to the statement time-out. Cancelled, its
        // transaction rolls back and the rows stay unsent for the next run;
        // asked again until the run has noticed, since it may start another.
        AppLogger::w(QStringLiteral("A remote statement is still running at quit - cancelling it; the next run redoes it"));
        do {
            cancelActiveRun();
        } while (!thread_.wait(QDeadlineTimer(250)));
    }
    workerContext_.reset();
}

void SyncWorker::cancelCurrent()
{
    // Read at the run's next step or batch: the request handed last, running
    // or about to run, ends there.
    cancelled_ = handed_.load();
}

void SyncWorker::setActiveRun(SyncRun* run)
{
    std::lock_guard lock(activeMutex_);
    activeRun_ = run;
}

void SyncWorker::cancelActiveRun()
{
    std::lock_guard lock(activeMutex_);
    if (activeRun_) activeRun_->cancelRemoteStatements();
}

}  // namespace orvo
