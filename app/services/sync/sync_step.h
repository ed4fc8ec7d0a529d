// What a sync run is made of: a step (one table sync, or a group of them run
// as one) that pulls then pushes, reporting progress through a callback, and
// the environment a run asks about the world (version check, module
// switches, whether the run still belongs to the signed-in account).
// Steps and the environment are called on the sync worker's thread.
#pragma once

#include "app/services/sync/sync_records.h"
#include "app/services/sync/sync_run.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>

namespace orvo {

// Direction, done, total, current item (or none), message.
using SyncProgressCallback =
    std::function<void(SyncOperation, int, int, const std::optional<QString>&, const QString&)>;

// A clash shown to the user: the clash's details in, the user's choice out
// (none when no window could show it or the dialog closed without one).
using SyncClashResolver = std::function<std::optional<QVariantMap>(const QVariantMap& info)>;

class SyncStep {
public:
    virtual ~SyncStep() = default;
    // Blocks until the step ended; throws what failed it. `onProgress` may be empty;
    // `resolver` is the product clash resolver for the steps that take one.
    virtual void pullThenPush(const SyncProgressCallback& onProgress, const SyncClashResolver& resolver) = 0;
};

// A step made of a function (registries of tests, small adapters).
class FunctionSyncStep : public SyncStep {
public:
    using Function = std::function<void(const SyncProgressCallback&, const SyncClashResolver&)>;
    explicit FunctionSyncStep(Function function) : function_(std::move(function)) {}
    void pullThenPush(const SyncProgressCallback& onProgress, const SyncClashResolver& resolver) override
    {
        function_(onProgress, resolver);
    }

private:
    Function function_;
};

class SyncRunEnvironment {
public:
    virtual ~SyncRunEnvironment() = default;
    // PostgresService::syncAppVersion: throws VersionMismatchException, or another error to log.
    virtual void checkAppVersion() = 0;
    // The module switch as the business has it now.
    [[nodiscard]] virtual bool isFeatureEnabled(const QString& featureId) = 0;
    // The account database of the run; none when nobody is signed in.
    [[nodiscard]] virtual std::optional<QString> accountDatabase() = 0;
    // Throws SyncRunEnded when the run no longer belongs to the signed-in account or must stop.
    virtual void checkStillCurrent() = 0;
    // The school push trigger (its request is queued after the debounce).
    virtual void triggerSupabaseNurserySync() = 0;
    // The clash resolver handed to the product steps.
    [[nodiscard]] virtual SyncClashResolver productClashResolver() = 0;
};

}  // namespace orvo
