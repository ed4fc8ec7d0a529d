// One table a module syncs, as it declares it: its step's key, the tables its
// rows name (run before it), the switch it runs under and what its run shows.
// The composition gathers every module's declarations into one SyncOrder.
// Plain data.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

struct SyncedTable {
    // The key its step is registered under: "contacts", "hr.jobs".
    QString key;
    // Tables its rows name: their rows go up first. Each must be declared.
    QStringList references;
    // Tables its rows name that belong to modules the program may be built
    // without (a subscription's pupil): ordered first when declared.
    QStringList optionalReferences;
    // The module switch it runs under; empty: it always runs.
    QString feature;
    // What its progress lines begin with ("Products: "); empty: no progress.
    QString label;
    // Tables the server recomputes from its rows (stock after a sale): pulled
    // again right after it.
    QStringList pullAgain;
    // Whether its run is announced to the lists that show its rows.
    bool announces = false;
    // Whether a clash of its rows is put to the user (the products' dialog).
    bool asksClashes = false;
};

}  // namespace orvo
