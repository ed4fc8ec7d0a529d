// The guard of a hand-written push over a row the server already has: only
// the fields this device changed since the version it was based on are
// written, so another device's edit of another field stays; where both
// changed one field the later edit (server clock) is written or kept, and the
// other value lands in a conflict record. A field that is a sum several
// devices add to (a document's paid amount: each payment adds to it) is
// merged by adding instead: the server's value plus what this device added
// since its base, so two devices' payments both count; a sum over the row's
// limit (the document's total) holds the row (HeldDocument) instead of
// going up as an overpayment. A line's received quantity is summed the same
// way, held over the line's ordered quantity. A row the server lacks, or one of whose
// changes nothing was recorded, goes whole as before. Works on the local
// connection given, on its thread.
#pragma once

#include "app/services/sync/change_tracking.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/services/sync/sync_device.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <pqxx/transaction>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvo {

// One field of the push: remote and local names, and the text a local value is sent as.
struct GuardedField {
    QString remote;
    QString local;
    std::function<std::optional<std::string>(const QVariant&)> toRemote;
};

class FieldGuard {
public:
    // `readsMark`: the remote table has change marks and the plan reads the row's (Plan::serverMark).
    FieldGuard(sql::Connection& local, QString localTable, QString remoteTable, std::vector<GuardedField> fields,
               bool readsMark = false);

    // Records from now on which of the fields each local edit changes (cheap when done).
    void ensureTracking(const QString& entity);

    struct Plan {
        bool whole = true;   // every field goes (the row is new to the server, or nothing was recorded)
        QStringList write;   // otherwise the remote columns the push may overwrite
        std::string edits;   // JSON merged into the row's sync_edits; empty for none
        std::vector<SyncConflict> conflicts;
        // Remote columns set to a value the merge worked out (a summed paid
        // amount and the status that follows it), as SQL literals.
        std::vector<std::pair<QString, QString>> merged;
        bool read = false;                 // the server's row was read (and locked) for the plan
        std::optional<qint64> serverMark;  // its change mark then (none: the server lacks the row)
    };
    // Locks the server row in `tx` and weighs each field changed here against it;
    // the conflict records go to the server in `tx` too.
    [[nodiscard]] Plan plan(pqxx::work& tx, const std::string& remoteId, const QString& localRowId,
                            const QVariantMap& localRow);
    // Marks the row as changed by a merge even where none of its own fields
    // is written (one of its lines was summed), so the devices pull it again.
    void touch(Plan& plan);
    // Once the push committed: the row's record of changes goes when the row was
    // marked sent, and this device keeps the conflict records.
    void settle(const QString& localRowId, const Plan& plan, bool marked);

    // A SET list of `names` the plan lets the upsert write ("n = EXCLUDED.n"),
    // with the edit record appended under the parameter `editsParam`.
    [[nodiscard]] static QStringList assignments(const Plan& plan, const QStringList& names, const QString& table,
                                                 const QString& editsParam);

private:
    sql::Connection& local_;
    QString localTable_;
    QString remoteTable_;
    std::vector<GuardedField> fields_;
    bool readsMark_ = false;
    std::optional<SyncDevice> device_;
};

}  // namespace orvo
