// A sync run's environment with nothing around it: no version check, every
// module off, no account database named, never ended, no school trigger and
// no clash resolver. Tests and benchmarks that drive a run directly.
#pragma once

#include "app/services/sync/sync_step.h"

namespace orvo::test {

class QuietSyncEnvironment : public SyncRunEnvironment {
public:
    void checkAppVersion() override {}
    bool isFeatureEnabled(const QString&) override { return false; }
    std::optional<QString> accountDatabase() override { return std::nullopt; }
    void checkStillCurrent() override {}
    void triggerSupabaseNurserySync() override {}
    SyncClashResolver productClashResolver() override { return {}; }
};

}  // namespace orvo::test
