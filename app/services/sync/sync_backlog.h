// The rows of this device not yet on the server: per synchronised table, the
// rows its push would send (for most tables those whose `is_pushed` is 0: new,
// edited, deleted, refused or held back).
// Each count walks the table's is_pushed index, so a count over every table
// is cheap enough for the UI thread. Works on the connection it is given, on
// that connection's thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orvo {

struct BacklogTable {
    QString table;
    int unsent = 0;

    bool operator==(const BacklogTable&) const = default;
};

class SyncBacklog {
public:
    // A table whose rows the sync sends up, with the module switch its sync needs (none: always).
    struct SyncedTable {
        const char* table;
        const char* feature;
        // Which of its rows are still to go up: the condition its push selects by.
        const char* unsent = "is_pushed = 0";
    };
    [[nodiscard]] static const std::vector<SyncedTable>& syncedTables();
    // The synced tables whose module is on.
    [[nodiscard]] static QStringList tablesFor(const std::function<bool(const QString& featureId)>& featureOn);
    // The module switches the synced tables name.
    [[nodiscard]] static QStringList features();

    explicit SyncBacklog(sql::Connection& connection) : c_(connection) {}

    // The tables of `tables` holding unsent rows, in that order; a table the file lacks counts nothing.
    [[nodiscard]] std::vector<BacklogTable> count(const QStringList& tables) const;
    [[nodiscard]] static int total(const std::vector<BacklogTable>& tables);

private:
    sql::Connection& c_;
};

}  // namespace orvo
