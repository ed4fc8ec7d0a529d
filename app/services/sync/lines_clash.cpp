/*
 * Settles a clash over a document's lines by comparing both sides as text and keeping a record of
 * the losing side. localLines and pulledLines render the two sets in the same form, which is what
 * lets record compare them. When the local edit lost, dropLostEdit removes its traces and returns
 * the text it had shown, to be passed on as one side of the record. Records are stored locally at
 * once and gather in unsent_ until sendRecords writes them to the server together.
 */
#include "app/services/sync/lines_clash.h"

#include "app/core/app_logger.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/sync_hold_queries.h"
#include "app/services/sync/change_tracking.h"
#include "app/services/sync/sync_device.h"
#include "app/services/sync/sync_merge_rules.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

#include <pqxx/transaction>

namespace orvo {

namespace {

const QString kLinesColumn = QStringLiteral("lines");

// "Box × 3": a line as a person reads it; the lines sorted, so one set of lines reads one way.
QString linesText(QStringList items)
{
    items.sort();
    return items.join(QStringLiteral(", "));
}

QString lineText(const QString& name, double quantity)
{
    // Both values are filled in by one arg call, so a product name containing "%2" stays as it is.
    // Quantities come as doubles from both sides: a local 3 and a server "3.000" both print as
    // "3".
    return QStringLiteral("%1 × %2").arg(name.isEmpty() ? QStringLiteral("?") : name, QString::number(quantity));
}

}  // namespace

LinesClash::LinesClash(sql::Connection& local, const child_tables::ChildTable& table, QStringList lineNames)
    : local_(local), table_(table), lineNames_(std::move(lineNames))
{
}

QString LinesClash::localLines(qint64 documentId) const
{
    QStringList items;
    // Table and column names cannot be bound as parameters, so they are joined in from the table's
    // description; only the id is bound.
    for (const auto& r : local_.query("SELECT product_name, quantity FROM " + table_.localTable.toStdString() + " WHERE " +
                                          table_.parentColumn.toStdString() + " = ? AND deleted_at IS NULL",
                                      {sql::SqlValue(documentId)}))
        items << lineText(r.valueAt(0).type() == sql::SqlValue::Type::text ? r.valueAt(0).text() : QString(),
                          r.valueAt(1).type() == sql::SqlValue::Type::integer ? double(r.valueAt(1).integer())
                                                                             : r.valueAt(1).real());
    return linesText(items);
}

QString LinesClash::pulledLines(const std::vector<pqxx::row>& lines) const
{
    // A pulled line is its server id, then its local columns in order.
    const int name = int(lineNames_.indexOf(QStringLiteral("product_name"))) + 1;
    const int quantity = int(lineNames_.indexOf(QStringLiteral("quantity"))) + 1;
    const int deleted = int(lineNames_.indexOf(QStringLiteral("deleted_at"))) + 1;
    QStringList items;
    for (const auto& l : lines) {
        if (deleted > 0 && !l[deleted].is_null()) continue;
        items << lineText(name > 0 && !l[name].is_null() ? QString::fromUtf8(l[name].c_str()) : QString(),
                          quantity > 0 && !l[quantity].is_null() ? QString::fromUtf8(l[quantity].c_str()).toDouble() : 0.0);
    }
    return linesText(items);
}

QString LinesClash::dropLostEdit(qint64 documentId)
{
    // Read before the delete below, or the lines added here would be missing from the text.
    const QString shown = localLines(documentId);
    const QString id = QString::number(documentId);
    const QString parents = ChangeTracking::plainName(table_.localParentTable);
    // The delete, the stock and the change record go in one transaction, so a failure midway
    // leaves the edit whole and still unsent.
    sql::Transaction tx(local_);
    // Lines the server never had go; the server's lines are stored over the others next.
    local_.execute("DELETE FROM " + table_.localTable.toStdString() + " WHERE " + table_.parentColumn.toStdString() +
                       " = ? AND remote_id IS NULL",
                   {sql::SqlValue(documentId)});
    // The stock those lines moved here is never booked: off the shelf, held or not.
    SyncHoldQueries(local_).release(parents, id);
    StockQueries(local_).undoUnbooked(StockQueries::unbookedDocument(parents, id));
    ChangeTracking(local_, table_.localParentTable).sent(id, std::nullopt);
    tx.commit();
    AppLogger::i(QStringLiteral("%1 %2: this device's edit of its lines was replaced by a later one (%3)")
                     .arg(parents, id, shown));
    return shown;
}

void LinesClash::record(qint64 documentId, qint64 serverId, const child_tables::LocalParent& here, const QString& mine,
                        const QString& theirs)
{
    // Two edits that ended in the same lines leave no record.
    if (mine == theirs) return;
    const SyncDevice device = SyncDevice::of(local_);
    const QString other = here.theirsName.isEmpty() ? QStringLiteral("another device") : here.theirsName;
    const bool mineKept = !here.replaced;
    SyncConflict c;
    c.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.table = ChangeTracking::plainName(table_.localParentTable);
    c.rowId = QString::number(documentId);
    c.column = kLinesColumn;
    // Value, device and time all turn on mineKept, so they stay matched. With mine "Box × 3",
    // theirs "Box × 2" and the local edit replaced, "Box × 2" is kept and "Box × 3" lost.
    c.keptValue = mineKept ? mine : theirs;
    c.lostValue = mineKept ? theirs : mine;
    c.keptDevice = mineKept ? device.name : other;
    c.lostDevice = mineKept ? other : device.name;
    // A time of 0 or less means it is not known and is passed on as no value, not as 1970.
    const QDateTime mineAt = sync_merge::fromMs(here.editedMs > 0 ? std::optional<qint64>(here.editedMs) : std::nullopt);
    const QDateTime theirsAt = sync_merge::fromMs(here.theirsMs > 0 ? std::optional<qint64>(here.theirsMs) : std::nullopt);
    c.keptAt = mineKept ? mineAt : theirsAt;
    c.lostAt = mineKept ? theirsAt : mineAt;
    // Must run before rowId is overwritten below: the local record needs the local id. Both copies
    // share the UUID in c.id.
    SyncConflictStore(local_).record(c);
    // The server's record names the document by its server id, which every device maps to its own.
    c.rowId = QString::number(serverId);
    unsent_.push_back(std::move(c));
}

void LinesClash::sendRecords(pqxx::connection& remote)
{
    if (unsent_.empty()) return;
    pqxx::work tx(remote);
    for (SyncConflict& c : unsent_) sync_merge::recordOnServer(tx, c);
    tx.commit();
    // Cleared only after the commit; if sending throws, the records are still held for another
    // call.
    unsent_.clear();
}

}  // namespace orvo
