// A conflict record as the people who work on the record read it: the kind of
// record and its name ("Task “Call the baker”"), the field's label and both
// values in words (dates as dates, flags as yes or no, a deletion as
// deleted). The table and field a record names come from other devices: only
// the tables and fields listed in code are looked up. Works on the
// connection it is given, on that connection's thread.
#pragma once

#include "app/services/sync/sync_conflict_store.h"

#include "base/sqlite/connection.h"

namespace orvo {

class SyncConflictWords {
public:
    // `conflict` with its table, row, column and values in words; the record as
    // stored when it cannot be read.
    [[nodiscard]] static SyncConflict inWords(sql::Connection& connection, SyncConflict conflict, bool arabic);
    // One value of `column` in words.
    [[nodiscard]] static QString valueInWords(const QString& column, const QString& value, bool arabic);
    [[nodiscard]] static QString fieldLabel(const QString& column, bool arabic);
};

}  // namespace orvo
