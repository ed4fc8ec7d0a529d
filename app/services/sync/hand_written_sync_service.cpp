/*
 * Runs one sync pass in a fixed order on a worker thread: the pull step, the push step, then the
 * changed signal. A step that throws ends the pass, so a failed pull means no push and no signal.
 * The steps themselves are virtual; the other methods are what they draw on, and these hand their
 * work to SyncConnection, WatermarkStore and sync_values.
 */
#include "app/services/sync/hand_written_sync_service.h"

#include "app/core/app_logger.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace orvo {

// The store is built from the member entityKey_, because the parameter has already been moved
// from. This relies on entityKey_ being declared before watermarks_ in the class.
HandWrittenSyncService::HandWrittenSyncService(AppDatabase& db, QString entityKey, RunTexts texts)
    : db_(db),
      entityKey_(std::move(entityKey)),
      texts_(std::move(texts)),
      watermarks_(std::make_unique<WatermarkStore>(db, entityKey_))
{
}

// Defined here because the header only forward-declares WatermarkStore, and destroying the
// unique_ptr needs the complete type.
HandWrittenSyncService::~HandWrittenSyncService() = default;

bool HandWrittenSyncService::signedIn()
{
    return SyncConnection::signedInDatabase().has_value();
}

std::shared_ptr<pqxx::connection> HandWrittenSyncService::openTenantConnection()
{
    return SyncConnection::open();
}

void HandWrittenSyncService::pullThenPush(const ProgressCallback& onProgress)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no UI thread to compare with, so the check is
    // skipped.
    if (app && QThread::currentThread() == app->thread())
        throw std::logic_error("sync runs on a worker thread, never on the UI thread");
    if (!signedIn()) {
        AppLogger::w(texts_.signedOutWarning);
        return;
    }
    const auto step = [](const QString& failure, const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& error) {
            if (!failure.isEmpty()) AppLogger::e(failure, error);
            throw;
        }
    };
    step(texts_.pullFailure, [&] { _pull(onProgress); });
    step(texts_.pushFailure, [&] { _push(onProgress); });
    emit changed();
}

void HandWrittenSyncService::_updateWatermarkWithRetry(const std::optional<QString>& pullValue,
                                                       const std::optional<QString>& pushValue, bool isPull,
                                                       const QString& key)
{
    // An empty key means the service's own row. Any other key gets a store built for this one
    // call.
    if (key.isEmpty() || key == entityKey_) {
        watermarks_->writeWithFrameRetry(isPull ? WatermarkStore::Kind::pull : WatermarkStore::Kind::push, pullValue,
                                         pushValue);
        return;
    }
    WatermarkStore(db_, key).writeWithFrameRetry(isPull ? WatermarkStore::Kind::pull : WatermarkStore::Kind::push,
                                                 pullValue, pushValue, key);
}

std::optional<QDateTime> HandWrittenSyncService::_parseRemoteDate(const QVariant& value)
{
    return sync_values::parseRemoteDate(value);
}

double HandWrittenSyncService::_parseNumeric(const QVariant& value)
{
    return sync_values::parseNumeric(value);
}

std::optional<QVariant> HandWrittenSyncService::_parseNumericValue(const QVariant& value)
{
    return sync_values::parseNumericValue(value);
}

}  // namespace orvo

#include "moc_hand_written_sync_service.cpp"
