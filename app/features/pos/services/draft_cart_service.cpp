/*
 * Public calls wrap their work in a job with a shared promise, put it on a queue and return the
 * future at once; a single worker takes jobs from the front and runs them over one database
 * connection. Drafts are turned into text on the calling thread, so a save job carries plain
 * strings. The queue, the stopping flag and the save hook are shared between threads and touched
 * only under the mutex. Jobs themselves run with the mutex free, so a slow write does not hold up
 * a caller.
 */
#include "app/features/pos/services/draft_cart_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/date_time.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/app_database_base.h"
#include "app/data/tables/sales_tables.h"
#include "app/features/pos/models/draft_json_writer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPromise>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <utility>

namespace orvo {

struct DraftCartService::SavePayload {
    QList<std::pair<QString, QString>> documents;  // id, JSON text
    SaveScope scope = SaveScope::replaceAll;
    std::shared_ptr<QPromise<void>> done;
};

namespace {

QString braces(const QStringList& ids) { return QStringLiteral("{") + ids.join(QStringLiteral(", ")) + QStringLiteral("}"); }

// A missing "cart" or one that is no array counts as 0 lines; the number is used for logging.
int lineCount(const QJsonObject& document)
{
    const QJsonValue cart = document.value(QStringLiteral("cart"));
    return cart.isArray() ? int(cart.toArray().size()) : 0;
}

bool isSetAside(const QString& id) { return id.startsWith(QLatin1String(DraftCartService::kSetAsidePrefix)); }

// Shared ownership lets job lambdas capture the promise: std::function needs a copyable callable,
// and QPromise can only be moved.
template <typename T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// Renames the row so nothing reads or deletes it again, keeping its text.
void renameAside(AppDatabase& db, const QString& id, const QString& reason)
{
    // The stamp goes down to milliseconds so that one id set aside at different times gets
    // different row ids; the prefix is what isSetAside looks for.
    const QString asideId = QLatin1String(DraftCartService::kSetAsidePrefix) + id + QLatin1Char(':')
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    db.connection().execute("UPDATE draft_cart_sessions SET id = ?, updated_at = ? WHERE id = ?",
                            {asideId, sql::DateTime::currentDateTime().toSecsSinceEpoch(), id});
    AppLogger::w(QStringLiteral("Draft cart session %1 kept aside as %2: %3").arg(id, asideId, reason));
}

}  // namespace

DraftCartService::DraftCartService(QString databasePath, QObject* parent)
    : QObject(parent), path_(std::move(databasePath))
{
    // The thread is started in the constructor body, when the mutex, the queue and the flag its
    // loop uses have all been constructed.
    thread_ = QThread::create([this] { workerLoop(); });
    thread_->setObjectName(QStringLiteral("draft-carts"));
    thread_->start();
}

// The flag is set under the mutex so the worker cannot test it, miss the notification and then
// sleep for good. The wait lasts until the queue is drained, so a slow disk delays destruction;
// the members the loop uses must outlive it.
DraftCartService::~DraftCartService()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_->wait();
    delete thread_;
}

QList<QJsonObject> DraftCartService::worthKeeping(const QList<QJsonObject>& sessions)
{
    QList<QJsonObject> kept;
    for (const QJsonObject& s : sessions) {
        const QJsonValue cart = s.value(QStringLiteral("cart"));
        const QJsonValue table = s.value(QStringLiteral("selectedTableId"));
        // An empty cart with a null table is dropped, while an empty cart with table "5" is kept.
        // An empty text as table id also counts as a table, since only null and a missing key mean
        // none.
        if ((cart.isArray() && !cart.toArray().isEmpty()) || !(table.isNull() || table.isUndefined())) kept << s;
    }
    return kept;
}

void DraftCartService::enqueue(Job job)
{
    {
        std::lock_guard lock(mutex_);
        // Only waiting saves are removed; other jobs keep their place. With save A and a removal
        // waiting, adding save B leaves the removal followed by B.
        if (job.kind == Job::Kind::save) {
            // The latest list wins: a save still waiting is replaced, never run after a newer one.
            for (auto it = queue_.begin(); it != queue_.end();) {
                if (it->kind == Job::Kind::save) {
                    // The replaced save's future must still finish, or a caller waiting on it
                    // would hang; its own list is then never written.
                    it->save->done->finish();
                    it = queue_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

// Body of the worker thread. The connection is opened, used and closed here, so it never crosses
// threads.
void DraftCartService::workerLoop()
{
    std::unique_ptr<AppDatabase> db;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait also ends on stopping, but the loop leaves only with an empty queue, so
            // jobs still waiting at shutdown are run first.
            if (queue_.empty()) break;  // stopping, and everything handed in is done
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            // Opened on the first job and reused after that. If opening fails, db stays null and
            // the next job tries again, so a passing failure costs only the jobs that met it.
            if (!db) db = AppDatabase::open(path_);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to open the business file for draft cart sessions"), error);
        }
        if (job.kind == Job::Kind::save) {
            // Without a database the save is skipped but its future still finishes. Other jobs get
            // a null pointer and must handle it themselves.
            if (db) runSave(*db, *job.save);
            job.save->done->finish();
        } else {
            job.run(db.get());
        }
    }
}

QFuture<DraftCartService::LoadResult> DraftCartService::loadSessionsJson()
{
    auto promise = startedPromise<LoadResult>();
    Job job;
    job.run = [promise](AppDatabase* db) {
        LoadResult result;
        try {
            if (!db) throw std::runtime_error("the business file could not be opened");
            // Rowid order is the order in which the drafts were first inserted. A later save
            // updates a row in place and keeps its rowid, so saving again does not shuffle the
            // tabs.
            const auto rows = db->draftCartSessions().select(QStringLiteral("ORDER BY rowid"));
            AppLogger::i(QStringLiteral("[DraftCart] loadSessionsJson: Found %1 rows in database").arg(rows.size()));
            for (const db::DraftCartSession& row : rows) {
                // Without this skip, a row already set aside would be parsed and renamed again on
                // each load, its prefix growing every time.
                if (isSetAside(row.id)) continue;
                QJsonParseError parseError;
                const QJsonDocument doc = QJsonDocument::fromJson(row.sessionData.toUtf8(), &parseError);
                // Stays empty for a usable draft. A missing or null "cart" is accepted, as a draft
                // may hold only a table, but a "cart" that is an object or a text is refused.
                QString problem;
                if (parseError.error != QJsonParseError::NoError) problem = parseError.errorString();
                else if (!doc.isObject()) problem = QStringLiteral("the draft is not a JSON object");
                else if (const QJsonValue cart = doc.object().value(QStringLiteral("cart"));
                         !(cart.isArray() || cart.isNull() || cart.isUndefined()))
                    problem = QStringLiteral("\"cart\" is not a list");
                if (!problem.isEmpty()) {
                    // Never deleted: what the user had on this tab may still be read by hand.
                    AppLogger::w(QStringLiteral("Failed to parse draft cart session %1: %2").arg(row.id, problem));
                    renameAside(*db, row.id, problem);
                    continue;
                }
                AppLogger::i(QStringLiteral("[DraftCart]   Loaded session %1: %2 items").arg(row.id).arg(lineCount(doc.object())));
                result.sessions << doc.object();
                result.rowIds << row.id;
            }
            AppLogger::i(QStringLiteral("[DraftCart] loadSessionsJson returning %1 sessions").arg(result.sessions.size()));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to load draft cart sessions"), error);
            // Drops whatever was collected before the failure, so a partial list is not taken for
            // the whole store; the false flag tells this apart from an empty table.
            result = LoadResult{{}, {}, false};
        }
        promise->addResult(result);
        promise->finish();
    };
    enqueue(std::move(job));
    return promise->future();
}

// Filtering and encoding happen before the call returns, so what is written is the state at the
// time of the call, whatever happens to the tabs while the save waits.
QFuture<void> DraftCartService::saveAllSessions(const QList<QJsonObject>& sessions, SaveScope scope)
{
    auto payload = std::make_shared<SavePayload>();
    payload->scope = scope;
    payload->done = startedPromise<void>();
    // The filtered list may be empty and is still queued: under replaceAll that is what deletes
    // the rows of tabs that were emptied.
    const QList<QJsonObject> kept = worthKeeping(sessions);
    AppLogger::i(QStringLiteral("[DraftCart] saveAllSessions called with %1 sessions").arg(sessions.size()));
    AppLogger::i(QStringLiteral("[DraftCart] After filtering: %1 sessions with items or table selection").arg(kept.size()));
    for (const QJsonObject& document : kept) {
        const QJsonValue id = document.value(QStringLiteral("id"));
        // One draft without a text id abandons the whole list. Nothing is queued, the stored rows
        // and any save already waiting stay as they are, and the future finishes without an
        // exception.
        if (!id.isString()) {
            AppLogger::e(QStringLiteral("Failed to save all draft cart sessions"),
                         QStringLiteral("a draft without a text \"id\""));
            payload->done->finish();
            return payload->done->future();
        }
        AppLogger::i(QStringLiteral("[DraftCart]   Session %1: %2 items").arg(id.toString()).arg(lineCount(document)));
        payload->documents.append({id.toString(), QString::fromUtf8(DraftJsonWriter::encode(document))});
    }
    // Taken before the payload is moved into the job, after which the local pointer is null.
    auto future = payload->done->future();
    Job job;
    job.kind = Job::Kind::save;
    job.save = std::move(payload);
    enqueue(std::move(job));
    return future;
}

// Deletes and writes share one transaction, so a failure in any of them leaves the earlier drafts
// in place. Errors derived from std::exception end here as a log entry, and the worker goes on to
// the next job.
void DraftCartService::runSave(AppDatabase& db, const SavePayload& payload)
{
    try {
        sql::Transaction tx(db.connection());
        QStringList stored;
        for (const auto& row : db.connection().query("SELECT id FROM draft_cart_sessions ORDER BY rowid"))
            stored << row.value(QStringLiteral("id")).text();
        QStringList keptIds;
        for (const auto& [id, text] : payload.documents) keptIds << id;
        AppLogger::i(QStringLiteral("[DraftCart] Existing in DB: ") + braces(stored));
        AppLogger::i(QStringLiteral("[DraftCart] New IDs to save: ") + braces(keptIds));

        // With rows a, b and one set aside, saving b and d deletes a, keeps the set-aside row,
        // updates b and inserts d. Under writeOnly, a stays too.
        if (payload.scope == SaveScope::replaceAll) {
            for (const QString& id : stored) {
                if (keptIds.contains(id) || isSetAside(id)) continue;
                db.connection().execute("DELETE FROM draft_cart_sessions WHERE id = ?", {id});
                AppLogger::i(QStringLiteral("Deleted draft cart session: ") + id);
            }
        }
        const qint64 now = sql::DateTime::currentDateTime().toSecsSinceEpoch();
        for (const auto& [id, text] : payload.documents) {
            // On a known id only the text and updated_at change, so created_at keeps the time of
            // the first save. If an id occurs twice in the list, the later document wins.
            db.connection().execute(
                "INSERT INTO draft_cart_sessions (id, session_data, created_at, updated_at) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (id) DO UPDATE SET session_data = excluded.session_data, updated_at = excluded.updated_at",
                {id, text, now, now});
        }
        std::function<void()> hook;
        {
            // The hook is copied out and called with the mutex free: a hook that blocks while
            // holding it would also block every caller of enqueue.
            std::lock_guard lock(mutex_);
            hook = saveHook_;
        }
        if (hook) hook();
        tx.commit();
    } catch (const std::exception& error) {
        // The rows keep what they held; the tabs are still in memory and the next save writes them.
        AppLogger::e(QStringLiteral("Failed to save all draft cart sessions"), error);
    }
}

// A save already taken by the worker is not touched here; the delete is queued behind it, so it
// removes whatever that save wrote. Deleting an id that has no row does nothing.
QFuture<void> DraftCartService::removeSession(const QString& id)
{
    auto promise = startedPromise<void>();
    Job job;
    job.run = [promise, id](AppDatabase* db) {
        try {
            if (!db) throw std::runtime_error("the business file could not be opened");
            db->connection().execute("DELETE FROM draft_cart_sessions WHERE id = ?", {id});
            AppLogger::i(QStringLiteral("Deleted draft cart session: ") + id);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to delete draft cart session"), error);
        }
        promise->finish();
    };
    {
        // A save still waiting was taken before the tab went: it must not write it back.
        std::lock_guard lock(mutex_);
        for (Job& waiting : queue_) {
            if (waiting.kind != Job::Kind::save) continue;
            // The waiting save is trimmed, not cancelled: a list of a and b becomes just b when a
            // is removed. The worker takes jobs off the queue under this same mutex, so it cannot
            // be reading the list meanwhile.
            auto& docs = waiting.save->documents;
            docs.erase(std::remove_if(docs.begin(), docs.end(), [&](const auto& d) { return d.first == id; }),
                       docs.end());
        }
    }
    enqueue(std::move(job));
    return promise->future();
}

// Runs in queue order, so the text kept aside is what the row holds once the jobs ahead of it have
// run.
QFuture<void> DraftCartService::setAside(const QString& id, const QString& reason)
{
    auto promise = startedPromise<void>();
    Job job;
    job.run = [promise, id, reason](AppDatabase* db) {
        try {
            if (!db) throw std::runtime_error("the business file could not be opened");
            renameAside(*db, id, reason);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to keep draft cart session %1 aside").arg(id), error);
        }
        promise->finish();
    };
    enqueue(std::move(job));
    return promise->future();
}

// An empty job serves as a marker: with one worker, reaching it means the jobs ahead are done. It
// ignores the database pointer, so it finishes even when the file cannot be opened.
QFuture<void> DraftCartService::whenIdle()
{
    auto promise = startedPromise<void>();
    Job job;
    job.run = [promise](AppDatabase*) { promise->finish(); };
    enqueue(std::move(job));
    return promise->future();
}

void DraftCartService::setSaveHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    saveHook_ = std::move(hook);
}

}  // namespace orvo

#include "moc_draft_cart_service.cpp"
