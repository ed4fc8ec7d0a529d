// What the commits of business files reported while it is bound: how a write
// asks for its sync (every file object reports its commits; the orchestrator,
// bound in the program, asks for a run).
#pragma once

#include "app/core/sync_triggers.h"

#include <QSet>
#include <QString>

namespace orvo::test {

class ReportedCommits : public SyncTriggers {
public:
    QSet<QString> tables;  // every table a counted commit touched
    int commits = 0;       // the commits counted
    bool paused = false;   // set: nothing is counted (what a sync run writes asks nothing)

    void writeCommitted(const QString&, const QSet<QString>& committed) override
    {
        if (paused) return;
        ++commits;
        tables.unite(committed);
    }
};

}  // namespace orvo::test
