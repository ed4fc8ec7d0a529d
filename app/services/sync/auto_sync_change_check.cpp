#include "app/services/sync/auto_sync_change_check.h"

#include "app/core/app_logger.h"
#include "app/services/sync/sync_connection.h"

#include <pqxx/connection>
#include <pqxx/transaction>

#include <mutex>
#include <stdexcept>

#include <sys/socket.h>

namespace orvo {

// What the look on the check's thread shares with the end on the UI thread.
struct ServerChangeCheck::Shared {
    std::mutex mutex;
    int socket = -1;       // the connection of the look waiting on the server
    bool ending = false;   // no answer is posted any more, no look waits
    QObject* ui = nullptr;
};

namespace {

// A look that hangs is ended by the server: the next one opens afresh.
constexpr const char* kStatementTimeout = "SET LOCAL statement_timeout = 10000";
// The tables that carry change marks now (a table gets them at its first
// sync), each read as the newest mark on it: one step down its mark index.
// The names come from the server's catalog, quoted by the server.
constexpr const char* kMarkedTables =
    "SELECT string_agg(format('SELECT max(sync_xid) AS m FROM %I.%I', n.nspname, c.relname), ' UNION ALL ') "
    "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE a.attname = 'sync_xid' AND NOT a.attisdropped AND c.relkind IN ('r', 'p') "
    "AND n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema' "
    "AND has_table_privilege(c.oid, 'SELECT')";

}  // namespace

ServerChangeCheck::ServerChangeCheck()
    : shared_(std::make_shared<Shared>()), thread_(std::make_unique<QThread>()), worker_(std::make_unique<QObject>())
{
    shared_->ui = &ui_;
    thread_->setObjectName(QStringLiteral("ServerChangeCheck"));
    worker_->moveToThread(thread_.get());
    thread_->start();
}

ServerChangeCheck::~ServerChangeCheck()
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
        shared_->ui = nullptr;
        // shutdown, not close: the descriptor stays the connection's until it closes it.
        if (shared_->socket >= 0) ::shutdown(shared_->socket, SHUT_RDWR);
    }
    thread_->quit();
    if (thread_->wait(kEndWaitMs)) {
        worker_.reset();
        return;
    }
    // A look still connecting (a pooler holds the log-in while its server is
    // down) ends at its connect time-out; the process does not wait for it.
    AppLogger::w(QStringLiteral("Server change check: a look still connecting is left to end with the program"));
    (void)thread_.release();
    (void)worker_.release();
}

qint64 ServerChangeCheck::readMark(pqxx::connection& connection)
{
    pqxx::work tx(connection);
    tx.exec0(kStatementTimeout);
    const pqxx::row tables = tx.exec1(kMarkedTables);
    qint64 mark = 0;
    if (!tables[0].is_null()) {
        const pqxx::row newest = tx.exec1("SELECT coalesce(max(m), 0) FROM (" + tables[0].as<std::string>() + ") marks");
        mark = newest[0].as<qint64>();
    }
    tx.commit();
    return mark;
}

void ServerChangeCheck::ask(AutoSyncService::ChangeMarkAnswer answer)
{
    const std::optional<QString> database = SyncConnection::signedInDatabase();
    if (!database) {
        QMetaObject::invokeMethod(&ui_, [answer] { answer(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        worker_.get(),
        [shared = shared_, answer, database = *database] {
            const std::optional<qint64> mark = look(*shared, database);
            const std::lock_guard lock(shared->mutex);
            if (shared->ui) QMetaObject::invokeMethod(shared->ui, [answer, mark] { answer(mark); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

std::optional<qint64> ServerChangeCheck::look(Shared& shared, const QString& database)
{
    try {
        // Straight to the server a connection is opened for the look and closed
        // after it: a business's devices share a few server connections, and one
        // held by every device's look took the one a scanned product's fetch
        // needed. Through a pooler it rests between looks and runs, so a look
        // every few seconds is one round trip, not a TLS handshake and a
        // password exchange with the pooler.
        qint64 mark = 0;
        SyncConnection::look(database, [&](pqxx::connection& connection) {
            {
                const std::lock_guard lock(shared.mutex);
                if (shared.ending) throw std::runtime_error("the program is ending");
                shared.socket = connection.sock();
            }
            // The socket is named only while the look uses it: shut later, it could be another connection's.
            struct Unwatch {
                Shared& shared;
                ~Unwatch()
                {
                    const std::lock_guard lock(shared.mutex);
                    shared.socket = -1;
                }
            } const unwatch{shared};
            mark = readMark(connection);
        });
        return mark;
    } catch (const std::exception& error) {
        // Offline or refused (the connections all taken): the periodic run tells the user; the next look tries again.
        QString text = QString::fromUtf8(error.what());
        try {
            text = SyncConnection::settings(database).redact(text);
        } catch (const std::exception&) {
            text = QStringLiteral("the connection settings cannot be read");
        }
        AppLogger::d(QStringLiteral("Server change check failed: ") + text);
        return std::nullopt;
    }
}

}  // namespace orvo
