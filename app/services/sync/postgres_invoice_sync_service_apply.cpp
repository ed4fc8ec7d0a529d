// PostgresInvoiceSyncService: one pulled document stored here with its lines,
// unsent local edits weighed against the server's row.
#include "app/services/sync/postgres_invoice_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/services/sync/change_tracking.h"
#include "app/services/sync/invoice_pull_layout.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/line_receipts.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace orvo {

namespace {

namespace ic = invoice_columns;
using invoice_pull::kInvoiceShared;
using invoice_pull::kLineShared;

// Fields changed here and not sent yet keep their local values over the
// server's row; the push that follows weighs them against it.
QSet<QString> unsentFields(sql::Connection& c, qint64 here)
{
    QSet<QString> keepLocal;
    const PendingRow pending = ChangeTracking(c, QStringLiteral("invoices")).pendingFor(QString::number(here));
    const bool unsentLines =
        c.queryValue("SELECT count(*) FROM invoice_lines WHERE invoice_id = ? AND is_pushed = 0", {sql::SqlValue(here)})
            ->integer() > 0;
    if (!pending.empty() && !unsentLines) {
        for (auto it = pending.fields.constBegin(); it != pending.fields.constEnd(); ++it) keepLocal.insert(it.key());
        keepLocal.insert(QStringLiteral("updated_at"));
    }
    return keepLocal;
}

// An unsent local edit newer than the server's row: the pull leaves the document as it is.
bool localVersionNewer(qint64 localId, const sql::SqlValue& localStamp, const std::optional<QDateTime>& remoteUpdated)
{
    const auto localUpdated = sync_values::localDate(sync_values::fromLocal(localStamp));
    if (!sync_values::unsentLocalEditWins(localUpdated, remoteUpdated)) return false;
    AppLogger::i(QStringLiteral("Skipped update for invoice %1: local version is newer (local: %2, remote: %3).")
                     .arg(localId)
                     .arg(localUpdated->toUTC().toString(Qt::ISODate),
                          remoteUpdated ? remoteUpdated->toUTC().toString(Qt::ISODate) : QString()));
    return true;
}

}  // namespace

// Every local document names its customer: one the server has without a
// customer is kept under the walk-in customer (the server's row keeps none).
QString PostgresInvoiceSyncService::pulledCustomer(const pqxx::row& r, qint64 remoteId)
{
    std::optional<QString> customer;
    if (r[1].is_null()) {
        AppLogger::w(QStringLiteral("Invoice %1 has no customer on the server - stored under the walk-in customer").arg(remoteId));
        customer = ContactDataService(db()).getOrCreateWalkInCustomer().id;
    } else {
        customer = ensureLocal("contacts", QString::fromUtf8(r[1].c_str()));
    }
    if (!customer) throw std::runtime_error("customer with remote ID " + std::string(r[1].c_str()) + " not found locally after sync");
    return *customer;
}

void PostgresInvoiceSyncService::applyPulled(const pqxx::row& r, const std::vector<pqxx::row>& lines)
{
    const qint64 remoteId = r[0].as<long long>();
    // Documents being stored are not fetched again by the references of those they fetch.
    fetching_.insert(remoteId);
    struct Done {
        QSet<qint64>& set;
        qint64 id;
        ~Done() { set.remove(id); }
    } done{fetching_, remoteId};
    const QString customer = pulledCustomer(r, remoteId);
    const auto warehouse = r[2].is_null() ? std::nullopt : ensureLocal("warehouses", QString::fromUtf8(r[2].c_str()));
    std::map<std::string, std::optional<QString>> products;
    for (const auto& l : lines)
        if (!l[1].is_null() && !products.count(l[1].c_str()))
            products[l[1].c_str()] = ensureLocal("products", QString::fromUtf8(l[1].c_str()));
    // Referenced documents and the subscription come first, each in its own transaction.
    const int mark = invoice_pull::markColumn();
    const sql::SqlValue original = localReference(r[3], remoteId);
    const sql::SqlValue confirmed = localReference(r[mark + 1], remoteId);
    const sql::SqlValue subscription = localSubscription(r[mark + 2]);
    auto& c = db().connection();
    const auto remoteUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(r[4]));
    sql::Transaction transaction(c);
    // The document is stored whole, lines too: its unsent lines' stamps count as its own.
    const auto local = c.query("SELECT id, max(coalesce(updated_at, 0), coalesce((SELECT max(l.updated_at) FROM invoice_lines l "
                               "WHERE l.invoice_id = invoices.id AND l.is_pushed = 0), 0)), is_pushed FROM invoices "
                               "WHERE remote_id = ? LIMIT 1",
                               {sql::SqlValue(remoteId)});
    const bool unsentHere = !local.empty() && local.front().valueAt(2).integer() != 1;
    const QSet<QString> keepLocal = unsentHere ? unsentFields(c, local.front().valueAt(0).integer()) : QSet<QString>{};
    if (keepLocal.isEmpty() && unsentHere &&
        localVersionNewer(local.front().valueAt(0).integer(), local.front().valueAt(1), remoteUpdated))
        return;
    const PullStatements& statements = pullStatements();
    sql::Args values{sql::SqlValue(customer), warehouse ? sql::SqlValue(*warehouse) : sql::SqlValue(), original, confirmed,
                     subscription,
                     remoteUpdated ? sql::SqlValue(qint64(remoteUpdated->toSecsSinceEpoch())) : sql::SqlValue()};
    values.reserve(std::size_t(statements.names.size()) + 1);
    for (size_t i = 0; i < ic::invoiceColumns().size(); ++i)
        values.push_back(ic::toLocal(r[kInvoiceShared + int(i)], ic::invoiceColumns()[i]));
    // A server without the column keeps the number this device holds.
    if (columns_->contains(QStringLiteral("invoices.order_number")))
        values.push_back(r[mark + 3].is_null() ? sql::SqlValue() : sql::SqlValue(QString::fromUtf8(r[mark + 3].c_str())));
    const bool fresh = local.empty();
    qint64 localId = 0;
    if (fresh) {
        values.push_back(sql::SqlValue(remoteId));
        c.execute(statements.insertInvoice, values);
        localId = c.lastInsertRowId();
        AppLogger::d(QStringLiteral("Inserted new invoice %1 from remote %2").arg(localId).arg(remoteId));
    } else {
        localId = local.front().valueAt(0).integer();
        updatePulledInvoice(localId, values, keepLocal);
        AppLogger::d(QStringLiteral("Updated local invoice %1 from remote %2").arg(localId).arg(remoteId));
    }
    storePulledLines(localId, fresh, lines, products, warehouse);
    if (lines.empty())
        AppLogger::w(QStringLiteral("Invoice %1 (remote %2) has no lines in remote database").arg(localId).arg(remoteId));
    transaction.commit();
}

// The server's row over the local document, but for the fields kept here.
void PostgresInvoiceSyncService::updatePulledInvoice(qint64 localId, const sql::Args& values,
                                                     const QSet<QString>& keepLocal)
{
    auto& c = db().connection();
    const QStringList& names = pullStatements().names;
    QStringList sets;
    sql::Args kept;
    // A server without the subscription column cannot say the link is gone: the local one stays.
    const bool serverHasSubscription = columns_->contains(QStringLiteral("invoices.subscription_id"));
    for (int i = 0; i < names.size(); ++i) {
        if (keepLocal.contains(names[i])) continue;
        if (!serverHasSubscription && names[i] == QLatin1String("subscription_id")) continue;
        sets << names[i] + QStringLiteral(" = ?");
        kept.push_back(values[std::size_t(i)]);
    }
    kept.push_back(sql::SqlValue(localId));
    c.execute(("UPDATE invoices SET " + sets.join(QStringLiteral(", ")) + ", is_pushed = 1 WHERE id = ?").toStdString(),
              kept);
    if (!keepLocal.isEmpty())
        c.execute("UPDATE invoices SET is_pushed = 0 WHERE id = ?", {sql::SqlValue(localId)});
}

// Lines by the server's id: receipts and options kept, only lines gone remotely removed.
void PostgresInvoiceSyncService::storePulledLines(qint64 localId, bool fresh, const std::vector<pqxx::row>& lines,
                                                  std::map<std::string, std::optional<QString>>& products,
                                                  const std::optional<QString>& warehouse)
{
    auto& c = db().connection();
    const PullStatements& statements = pullStatements();
    const std::vector<ic::Column> lineColumns = ic::lineColumns(*columns_);
    QStringList kept;
    // Goods received here and not sent yet stay, unsent: the push adds them to the server's.
    const QHash<qint64, qint64> receipts = fresh ? QHash<qint64, qint64>{} : LineReceipts(c).unsentOf(localId);
    const auto receivedAt = std::find_if(lineColumns.begin(), lineColumns.end(), [](const ic::Column& column) {
        return std::string(column.name) == "received_quantity";
    });
    for (const auto& l : lines) {
        const qint64 lineId = l[0].as<long long>();
        const auto product = l[1].is_null() ? std::nullopt : products[l[1].c_str()];
        // A line without its own warehouse takes the document's.
        const auto lineWarehouse = l[2].is_null() ? warehouse : ensureLocal("warehouses", QString::fromUtf8(l[2].c_str()));
        const auto lineUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(l[3]));
        sql::Args lineValues{product ? sql::SqlValue(*product) : sql::SqlValue(),
                             lineWarehouse ? sql::SqlValue(*lineWarehouse) : sql::SqlValue(),
                             lineUpdated ? sql::SqlValue(qint64(lineUpdated->toSecsSinceEpoch())) : sql::SqlValue()};
        lineValues.reserve(lineColumns.size() + 5);
        for (size_t i = 0; i < lineColumns.size(); ++i) lineValues.push_back(ic::toLocal(l[kLineShared + int(i)], lineColumns[i]));
        const bool receivedHere = receipts.contains(lineId) && receivedAt != lineColumns.end();
        // The line's columns follow its product, warehouse and updated_at.
        if (receivedHere) lineValues[3 + std::size_t(receivedAt - lineColumns.begin())] = sql::SqlValue(receipts[lineId]);
        lineValues.push_back(sql::SqlValue(localId));
        lineValues.push_back(sql::SqlValue(lineId));
        // A document new here has no lines here yet.
        if (fresh || c.execute(statements.updateLine, lineValues) == 0) c.execute(statements.insertLine, lineValues);
        if (receivedHere) {
            c.execute("UPDATE invoice_lines SET is_pushed = 0 WHERE invoice_id = ? AND remote_id = ?",
                      {sql::SqlValue(localId), sql::SqlValue(lineId)});
            c.execute("UPDATE invoices SET is_pushed = 0 WHERE id = ?", {sql::SqlValue(localId)});
        }
        if (!fresh) kept << QString::number(lineId);
    }
    if (!fresh)
        c.execute(("DELETE FROM invoice_lines WHERE invoice_id = ? AND remote_id IS NOT NULL" +
               (kept.isEmpty() ? QString() : QStringLiteral(" AND remote_id NOT IN (") + kept.join(QLatin1Char(',')) + ")"))
                  .toStdString(),
              {sql::SqlValue(localId)});
}

}  // namespace orvo
