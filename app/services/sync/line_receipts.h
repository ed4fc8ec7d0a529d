// The received quantities of a document's lines as its push sends them: a
// line whose received quantity changed here since its base is weighed
// against the server's line (FieldGuard's summed rule), so what this device
// received is added to what other devices received of it, a sum over the
// line's ordered quantity holds the document (HeldDocument), and the line's
// record of who received last (its `sync_edits`) keeps a receipt sent again
// from being added twice. Works on the local connection given, on its thread.
#pragma once

#include "app/services/sync/field_guard.h"
#include "app/services/sync/sync_records.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace orvo {

class LineReceipts {
public:
    explicit LineReceipts(sql::Connection& local) : local_(local) {}

    // Records from now on each local change of a line's received quantity.
    void ensureTracking();
    // Local ids of the lines of document `invoiceId` whose received quantity changed here.
    [[nodiscard]] QSet<QString> changedOf(qint64 invoiceId) const;

    struct Planned {
        std::vector<SyncRow> lines;  // the lines as they go up (a sum in place of the local figure)
        std::vector<std::pair<QString, FieldGuard::Plan>> plans;  // by local line id
        bool summed = false;         // another device's receipt was added to
    };
    // The received quantity of each line of local document `invoiceId` that changed here and
    // is not sent yet, by the line's server id: a pull keeps it, unsent, for the push to add up.
    [[nodiscard]] QHash<qint64, qint64> unsentOf(qint64 invoiceId) const;
    // Locks each changed line on the server in `tx` and plans its figure.
    [[nodiscard]] Planned plan(pqxx::work& tx, const std::vector<SyncRow>& lines, const QSet<QString>& changed);
    // Once the lines are written in `tx`: which device received last.
    static void recordEdits(pqxx::work& tx, const Planned& planned);
    // Once committed: the record of a line marked sent goes.
    void settle(const std::vector<std::pair<QString, FieldGuard::Plan>>& plans, const QSet<QString>& unmarked);

private:
    [[nodiscard]] FieldGuard guard();

    sql::Connection& local_;
};

}  // namespace orvo
