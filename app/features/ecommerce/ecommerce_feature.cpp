/*
 * Turns the e-commerce switch on and off, keeping a local feature row and, when a database is
 * named, a row in that PostgreSQL database. Enabling is asynchronous: the remote write runs on the
 * worker pool, then a continuation in the feature's context checks the user, writes the local row
 * and refreshes the state. Disabling is synchronous and writes just the local row. Failures are
 * logged and rethrown.
 */
#include "app/features/ecommerce/ecommerce_feature.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/features/core/feature_row_store.h"
#include "app/services/remote/postgres_service.h"
#include "base/workers/worker_pool.h"

#include <QtConcurrent>

#include <pqxx/transaction>

#include <stdexcept>

namespace orvo {

namespace {

const QString kId = switches::ecommerce.name();

}  // namespace

EcommerceFeature::EcommerceFeature(File file, const PostgresService& account)
    : StoredFeature(std::move(file), {
          .featureId = kId,
          .displayName = QStringLiteral("E-commerce"),
          .className = QStringLiteral("EcommerceFeature"),
          .logRefreshed = true,
      }),
      account_(account)
{
}

// With a null or empty name, remote stays an already finished future, so the same continuation
// runs and writes the local row alone. Failures reach the caller through the returned future.
QFuture<void> EcommerceFeature::enable(const std::optional<QString>& databaseName)
{
    AppLogger::i(QStringLiteral("Enabling ecommerce feature..."));
    // Taken before the wait, because another user may be signed in by the time the remote write
    // ends.
    const std::optional<QString> user = currentUser();
    QFuture<void> remote = finished();
    if (databaseName && !databaseName->isEmpty()) {
        // The task owns a copy of the name but holds account_ by pointer, so the account must
        // outlive the task.
        remote = QtConcurrent::run(orvo::workerPool(), [account = &account_, name = *databaseName] { applyPostgresSchema(*account, name); });
    }
    return remote.then(context(), [this, user](QFuture<void> done) {
        try {
            done.waitForFinished();  // rethrows the remote failure
            // Waiting does not throw for a plain cancellation, so without this check a cancelled
            // remote write would still switch the local row on.
            if (done.isCanceled()) throw std::runtime_error("The remote write was cancelled");
            finishEnable(user);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error enabling ecommerce feature"), error);
            throw;
        }
    });
}

void EcommerceFeature::finishEnable(const std::optional<QString>& user)
{
    // Comes before the write, so a changed user stops it by exception.
    requireSameUser(user);
    // Its own row form: `enabled_at` is not kept for this module.
    FeatureRowStore::write(database(), kId, {.value = true, .stampEnabledAt = false});
    refreshState();
    AppLogger::i(QStringLiteral("Ecommerce feature enabled successfully"));
}

void EcommerceFeature::disable()
{
    AppLogger::i(QStringLiteral("Disabling ecommerce feature..."));
    try {
        // Never switched on: nothing to store.
        FeatureRowStore::write(database(), kId, {.value = false, .stampEnabledAt = false, .insertWhenMissing = false});
        refreshState();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error disabling ecommerce feature"), error);
        throw;
    }
    AppLogger::i(QStringLiteral("Ecommerce feature disabled successfully"));
}

void EcommerceFeature::applyPostgresSchema(const PostgresService& account, const QString& databaseName)
{
    AppLogger::i(QStringLiteral("Applying ecommerce schema to PostgreSQL database: ") + databaseName);
    try {
        // The connection closes with its owner on every path.
        const auto connection = account.getUserConnection(databaseName);
        pqxx::work tx(*connection);
        const std::string feature = kId.toStdString();
        // The affected row count tells whether the feature's row exists: 1 means it was updated, 0
        // leads to the insert below.
        const pqxx::result updated = tx.exec_params(
            "UPDATE public.schema_features SET is_enabled = $2 WHERE feature_name = $1", feature, true);
        if (updated.affected_rows() > 0) {
            AppLogger::i(QStringLiteral("Updated schema_features entry for ecommerce"));
        } else {
            tx.exec_params("INSERT INTO public.schema_features (feature_name, is_enabled) VALUES ($1, true)", feature);
            AppLogger::i(QStringLiteral("Created schema_features entry for ecommerce"));
        }
        // Leaving by exception before this point rolls the transaction back when tx is destroyed.
        tx.commit();
        AppLogger::i(QStringLiteral("Successfully applied ecommerce schema to PostgreSQL database"));
    } catch (const std::exception& error) {
        // The log gets the redacted text, while the rethrow passes on the original exception.
        AppLogger::e(QStringLiteral("Error applying ecommerce schema"), PostgresService::redactedError(error));
        throw;
    }
}

}  // namespace orvo
