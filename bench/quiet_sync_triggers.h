// Sync triggers that do nothing: the benchmarks measure the local work, and a
// write's sync request would otherwise reach for a remote that is not there.
#pragma once

#include "app/core/sync_triggers.h"

namespace orvo::bench {

class QuietSyncTriggers : public SyncTriggers {
public:
    void writeCommitted(const QString&, const QSet<QString>&) override {}
};

}  // namespace orvo::bench
