/*
 * Runs a read against the business file on a worker thread and hands the outcome back as a future.
 * Both loaders go through onWorker, which settles the path on the calling thread, then opens a
 * connection for that one job, reads, closes it and returns the value. A failure in either stage
 * reaches the caller through the future.
 */
#include "app/features/statements/services/contact_statement_loader.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/sales_orders/services/subscription_student_names.h"
#include "base/workers/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace orvo {

namespace {

QString businessFile(const QString& databasePath)
{
    if (!databasePath.isEmpty()) return databasePath;
    const std::optional<QString> user = AppDatabase::currentUsername();
    if (!user) throw NoOpenDatabaseError();
    return AppDatabase::pathFor(*user);
}

template <typename T, typename Read>
QFuture<T> onWorker(const QString& databasePath, Read read)
{
    QString path;
    try {
        path = businessFile(databasePath);
    } catch (const std::exception& error) {
        // An unresolved path becomes an already failed future, so callers have one error route.
        // Only the message text is carried over, not the exception's type.
        return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::runtime_error(error.what())));
    }
    return QtConcurrent::run(orvo::workerPool(), [path, read] {
        const auto db = AppDatabase::open(path);
        T result = read(*db);
        db->connection().close();
        return result;
    });
}

}  // namespace

QFuture<std::vector<Invoice>> ContactStatementLoader::loadDocuments(const QString& contactId,
                                                                    const QString& databasePath)
{
    return onWorker<std::vector<Invoice>>(databasePath, [contactId](AppDatabase& db) {
        try {
            return ContactDataService(db).getContactOrders(contactId);
        } catch (const std::exception& error) {
            // Logged, then rethrown: swallowing it here would leave the future without its
            // failure.
            AppLogger::e(QStringLiteral("Error loading the statement's documents"), error);
            throw;
        }
    });
}

QFuture<QHash<qint64, QString>> ContactStatementLoader::loadStudentNames(const QString& databasePath)
{
    return onWorker<QHash<qint64, QString>>(databasePath,
                                            [](AppDatabase& db) { return SubscriptionStudentNames::load(db); });
}

}  // namespace orvo
