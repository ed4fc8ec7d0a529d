// What the sync benchmarks share: one account on the test cluster for the
// whole program, and business file paths made fresh for each run.
#pragma once

#include "tests/services/sync/sync_test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace orvo::bench {

// Reset at the end of main, so the account's connections close before the cluster's teardown.
inline std::unique_ptr<test::SyncAccount>& accountSlot()
{
    static std::unique_ptr<test::SyncAccount> instance;
    return instance;
}

inline test::SyncAccount& account()
{
    if (!accountSlot()) accountSlot() = std::make_unique<test::SyncAccount>();
    return *accountSlot();
}

// A path for a business file in a folder kept for the program, with any earlier file of that name removed.
inline QString freshPath(const QString& name)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
    return path;
}

}  // namespace orvo::bench
