// The frame shared by the hand-written sync services (calendars, tasks,
// order events, invoices, subscriptions, transfer orders): a run entry that
// does nothing while nobody is signed in, runs the pull step then the push
// step, logs and rethrows a failing step and announces a finished run; the
// engine's connection rule, watermark row and pull cursor; the frame's
// watermark writer (three attempts, 1 s and 2 s apart); the remote value rules.
// Blocking; runs on the thread of the database object it is given, never the
// UI thread. Subclasses write the two steps.
#pragma once

#include "app/services/sync/sync_records.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace orvo {

class AppDatabase;
class WatermarkStore;

class HandWrittenSyncService : public QObject {
    Q_OBJECT
public:
    // Direction, done, total, current item (or none), message.
    using ProgressCallback =
        std::function<void(SyncOperation, int, int, const std::optional<QString>&, const QString&)>;

    // The texts of the run entry, which differ per service.
    struct RunTexts {
        QString signedOutWarning;  // "Skipping sync: no user logged in"
        QString pullFailure;       // "Calendar pull failed"; empty: the step logs its own
        QString pushFailure;
    };

    HandWrittenSyncService(AppDatabase& db, QString entityKey, RunTexts texts);
    ~HandWrittenSyncService() override;

    [[nodiscard]] const QString& entityKey() const { return entityKey_; }
    // Completes normally when nobody is signed in; fails with the first failing step.
    void pullThenPush(const ProgressCallback& onProgress = {});

    [[nodiscard]] static std::optional<QDateTime> _parseRemoteDate(const QVariant& value);
    [[nodiscard]] static double _parseNumeric(const QVariant& value);
    [[nodiscard]] static std::optional<QVariant> _parseNumericValue(const QVariant& value);

signals:
    // A run finished; emitted on the worker thread.
    void changed();

protected:
    virtual void _pull(const ProgressCallback& onProgress) = 0;
    virtual void _push(const ProgressCallback& onProgress) = 0;

    [[nodiscard]] static bool signedIn();
    // The tenant connection of a step ("No user database available" when signed out).
    [[nodiscard]] static std::shared_ptr<pqxx::connection> openTenantConnection();
    // Writes the row of `key` (the service's by default); throws after the third failure.
    void _updateWatermarkWithRetry(const std::optional<QString>& pullValue, const std::optional<QString>& pushValue,
                                   bool isPull, const QString& key = {});
    [[nodiscard]] WatermarkStore& watermarks() const { return *watermarks_; }
    [[nodiscard]] AppDatabase& db() const { return db_; }

private:
    AppDatabase& db_;
    QString entityKey_;
    RunTexts texts_;
    std::unique_ptr<WatermarkStore> watermarks_;
};

}  // namespace orvo
