// A step whose table sync is made for each run over the run's database
// object; with nobody signed in it only logs why it skipped.
#pragma once

#include "app/services/sync/sync_step.h"

#include <functional>
#include <memory>

namespace orvo {

class AppDatabase;

using RunDatabaseBody = std::function<void(AppDatabase&, const SyncProgressCallback&)>;

[[nodiscard]] std::unique_ptr<SyncStep> runDatabaseStep(const QString& signedOutWarning, RunDatabaseBody body);

// The same for a table of the engine, whose services skip a run signed out
// themselves: the step says so in its own words first.
[[nodiscard]] std::unique_ptr<SyncStep> engineTableStep(const QString& signedOutWarning,
                                                        std::function<void(AppDatabase&)> body);

}  // namespace orvo
