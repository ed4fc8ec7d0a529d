/*
 * Carries received quantities through a document's push, with FieldGuard doing the comparison
 * against the server. changedOf finds the lines with a recorded local change, plan replaces their
 * figures where a sum results, recordEdits writes the edit records in the same server transaction,
 * and settle clears up locally after the commit. The plans made in the first step must be kept
 * until the last. unsentOf serves the pull instead and reads only the local file.
 */
#include "app/services/sync/line_receipts.h"

#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace ic = invoice_columns;

FieldGuard LineReceipts::guard()
{
    std::vector<GuardedField> fields{{QStringLiteral("received_quantity"), QStringLiteral("received_quantity"),
                                      [](const QVariant& v) { return sync_values::toRemoteParam(ic::toRemote(v, ic::Kind::integer)); }}};
    return FieldGuard(local_, QStringLiteral("invoice_lines"), QStringLiteral("public.invoice_lines"), std::move(fields));
}

void LineReceipts::ensureTracking()
{
    guard().ensureTracking(QStringLiteral("invoice"));
}

QSet<QString> LineReceipts::changedOf(qint64 invoiceId) const
{
    QSet<QString> out;
    // sync_changes keeps row ids as text, hence the cast of the line's integer id.
    for (const auto& r : local_.query("SELECT row_id FROM sync_changes WHERE table_name = 'invoice_lines' AND column_name = "
                                      "'received_quantity' AND row_id IN (SELECT CAST(id AS TEXT) FROM invoice_lines "
                                      "WHERE invoice_id = ?)",
                                      {sql::SqlValue(invoiceId)}))
        out.insert(r.value(QStringLiteral("row_id")).text());
    return out;
}

QHash<qint64, qint64> LineReceipts::unsentOf(qint64 invoiceId) const
{
    QHash<qint64, qint64> out;
    for (const auto& r : local_.query("SELECT l.remote_id, l.received_quantity FROM invoice_lines l JOIN sync_changes s "
                                      "ON s.table_name = 'invoice_lines' AND s.column_name = 'received_quantity' AND "
                                      "s.row_id = CAST(l.id AS TEXT) WHERE l.invoice_id = ? AND l.remote_id IS NOT NULL",
                                      {sql::SqlValue(invoiceId)})) {
        const sql::SqlValue received = r.valueAt(1);
        // A null or non-integer quantity counts as 0. Lines without a server id were left out by
        // the query, since the key could not name them.
        out.insert(r.valueAt(0).integer(), received.type() == sql::SqlValue::Type::integer ? received.integer() : 0);
    }
    return out;
}

LineReceipts::Planned LineReceipts::plan(pqxx::work& tx, const std::vector<SyncRow>& lines, const QSet<QString>& changed)
{
    // Starts as a plain copy of the lines, so with no changed line they go up exactly as given and
    // the server is not asked.
    Planned planned{lines, {}, false};
    if (changed.isEmpty()) return planned;
    FieldGuard fieldGuard = guard();
    for (SyncRow& l : planned.lines) {
        const QString id = l.value(QStringLiteral("id")).toString();
        if (!changed.contains(id)) continue;
        FieldGuard::Plan p = fieldGuard.plan(tx, std::to_string(l.value(QStringLiteral("remote_id")).toLongLong()), id, l);
        // Summed with another device's receipts: the sum goes up in the line.
        for (const auto& [column, value] : p.merged) {
            if (column != QLatin1String("received_quantity")) continue;
            // l refers into planned.lines, so this changes what is sent. The guard has already
            // seen the local figure by now. The value is rounded to a whole number: 7.0 goes in as
            // 7.
            l.insert(column, qlonglong(std::llround(value.toDouble())));
            planned.summed = true;
        }
        // Moved only after p.merged has been read. The plan is kept even where nothing was summed,
        // because settle needs it.
        planned.plans.emplace_back(id, std::move(p));
    }
    return planned;
}

void LineReceipts::recordEdits(pqxx::work& tx, const Planned& planned)
{
    for (const auto& [lineId, p] : planned.plans) {
        if (p.edits.empty()) continue;
        const auto line = std::find_if(planned.lines.begin(), planned.lines.end(), [&](const SyncRow& l) {
            return l.value(QStringLiteral("id")).toString() == lineId;
        });
        if (line == planned.lines.end()) continue;
        // The || operator merges jsonb objects key by key with the right side winning, so keys
        // already there and not in this edit survive. coalesce is needed because null || x is
        // null, which would lose the edit.
        sync_sql::exec(tx, QStringLiteral("UPDATE public.invoice_lines SET sync_edits = coalesce(sync_edits, '{}'::jsonb) || "
                                          "$2::jsonb WHERE id = $1"),
                       {std::to_string(line->value(QStringLiteral("remote_id")).toLongLong()), p.edits});
    }
}

void LineReceipts::settle(const std::vector<std::pair<QString, FieldGuard::Plan>>& plans, const QSet<QString>& unmarked)
{
    FieldGuard fieldGuard = guard();
    // Lines in unmarked are passed with false, meaning they were not marked as sent; the others
    // are passed with true.
    for (const auto& [lineId, p] : plans) fieldGuard.settle(lineId, p, !unmarked.contains(lineId));
}

}  // namespace orvo
