/*
 * Pulls changed delivery orders page by page and pushes unsent ones row by row, writing by upsert
 * on the invoice id in both directions. The pull reads a page in a short server transaction, hands
 * its rows to applyPulled and then stores a cursor, so a run that stops midway resumes from the
 * last one stored. A failed row is logged: in the pull it holds the cursor back, in the push it
 * stays unsent. Both directions share one invoice service, made on demand, to obtain a missing
 * invoice id. kDeliveryContent fixes the column order that the select, the local write and the
 * server's upsert rely on.
 */
#include "app/services/sync/postgres_delivery_order_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "app/models/delivery_order.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/push_mark.h"

#include <pqxx/transaction>

#include <stdexcept>

namespace orvo {

namespace {

// A page with fewer rows than this ends the pull: 1200 rows come as 500, 500 and 200, and 1000
// rows as 500, 500 and an empty page.
constexpr int kDeliveryPage = 500;

// The order is part of the contract: entry i is read from result column 2 + i, and the INSERT in
// applyPulled lists the same columns by hand in the same order. order_barcode has to stay first,
// since the default barcode is put into values[0]. A new column needs a change here and in that
// INSERT.
const char* const kDeliveryContent[] = {"order_barcode", "address2", "custom_request", "delivery_type",
                                        "delivery_date_time_window", "attentions", "number_of_bags",
                                        "delivery_status", "phone_number2", "time_to_receive", "notes"};

// Local stamps are whole seconds since the epoch. A null or unreadable date becomes null, which in
// deleted_at means not deleted.
sql::SqlValue dlvStamp(const pqxx::field& field)
{
    const auto date = sync_values::parseRemoteDate(sync_values::fromRemote(field));
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

// A change stamp on the server's clock, the one newest-wins reads.
QVariant dlvServerStamp(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(sync_values::onServerClock(*date)) : QVariant();
}

}  // namespace

PostgresDeliveryOrderSyncService::PostgresDeliveryOrderSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("delivery_orders"),
                             {QStringLiteral("Skipping delivery order sync: no user logged in"),
                              QStringLiteral("Delivery order pull failed"), QStringLiteral("Delivery order push failed")})
{
}

// Defined here because the header only forward-declares PostgresInvoiceSyncService, and the
// unique_ptr needs the complete type to destroy it.
PostgresDeliveryOrderSyncService::~PostgresDeliveryOrderSyncService() = default;

// Built at the first missing invoice and kept for the later ones, so a run whose invoices are
// known on both sides does not create it.
PostgresInvoiceSyncService& PostgresDeliveryOrderSyncService::invoices()
{
    if (!invoices_) invoices_ = std::make_unique<PostgresInvoiceSyncService>(db());
    return *invoices_;
}

// Empty both when the invoice does not exist here and when it exists without a server id; the push
// treats the two alike and tries to send the invoice.
std::optional<qint64> PostgresDeliveryOrderSyncService::_getInvoiceRemoteId(qint64 localInvoiceId)
{
    const auto v = db().connection().queryValue("SELECT remote_id FROM invoices WHERE id = ?", {sql::SqlValue(localInvoiceId)});
    if (!v || v->isNull()) return std::nullopt;
    return v->integer();
}

std::optional<qint64> PostgresDeliveryOrderSyncService::_getInvoiceLocalId(qint64 remoteInvoiceId)
{
    const auto v = db().connection().queryValue("SELECT id FROM invoices WHERE remote_id = ?", {sql::SqlValue(remoteInvoiceId)});
    if (!v || v->isNull()) return std::nullopt;
    return v->integer();
}

// Writes one server row into the local table, or leaves the local row alone when its unsent edit
// wins. Throws when the invoice cannot be obtained; _pull catches that and keeps its cursor before
// the row.
void PostgresDeliveryOrderSyncService::applyPulled(const pqxx::row& r)
{
    // r: id, invoice_id, content..., updated_at, deleted_at, sync_xid
    const qint64 remoteId = r[0].as<long long>();
    const qint64 remoteInvoice = r[1].as<long long>();
    auto invoice = _getInvoiceLocalId(remoteInvoice);
    if (!invoice) {
        AppLogger::w(QStringLiteral("Delivery order %1 has invoice ID %2 not found locally - fetching from remote...")
                         .arg(remoteId)
                         .arg(remoteInvoice));
        // Runs before the local transaction below is opened. Its outcome is judged by the second
        // lookup alone.
        invoices().syncSingleInvoiceByRemoteId(remoteInvoice);
        invoice = _getInvoiceLocalId(remoteInvoice);
    }
    if (!invoice)
        throw std::runtime_error("invoice with remote ID " + std::to_string(remoteInvoice) + " not found locally after sync");
    auto& c = db().connection();
    constexpr int n = int(std::size(kDeliveryContent));
    const auto remoteUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(r[2 + n]));
    // The local row is read and replaced in one transaction, so the choice of the winner and the
    // write rest on the same state.
    sql::Transaction transaction(c);
    const auto local = c.query("SELECT updated_at, is_pushed, order_barcode FROM delivery_orders WHERE invoice_id = ?",
                               {sql::SqlValue(*invoice)});
    // Only an unsent local row can win. One already pushed is overwritten whatever its stamp,
    // because the server has had its content.
    if (!local.empty() && local.front().valueAt(1).integer() != 1) {
        const auto localUpdated = sync_values::localDate(sync_values::fromLocal(local.front().valueAt(0)));
        if (sync_values::unsentLocalEditWins(localUpdated, remoteUpdated)) {
            AppLogger::i(QStringLiteral("Skipped update for delivery order for invoice %1: local version is newer").arg(*invoice));
            // Nothing has been written, so leaving without a commit loses nothing. The row counts
            // as handled and the cursor may pass it; is_pushed stays 0, so the next push sends the
            // local version.
            return;
        }
    }
    sql::Args values;
    for (int i = 0; i < n; ++i) {
        const pqxx::field f = r[2 + i];
        const std::string name(kDeliveryContent[i]);
        const QString text = f.is_null() ? QString() : QString::fromUtf8(f.c_str());
        // Content is stored as the local writers store it: only known statuses
        // and types, attentions as the names this program knows (none: null).
        if (name == "delivery_status") {
            values.push_back(deliveryStatusText(deliveryStatusFromString(text)));
        } else if (name == "delivery_type") {
            const auto type = deliveryTypeFromString(text);
            values.push_back(type ? sql::SqlValue(deliveryTypeText(*type)) : sql::SqlValue());
        } else if (name == "attentions") {
            DeliveryOrder order;
            order.attentions = DeliveryOrder::attentionsFromJson(f.is_null() ? std::nullopt : std::optional<QString>(text));
            const auto json = order.attentionsToJson();
            values.push_back(json ? sql::SqlValue(*json) : sql::SqlValue());
        } else if (name == "number_of_bags") {
            values.push_back(f.is_null() ? sql::SqlValue() : sql::SqlValue(qint64(f.as<long long>())));
        } else {
            values.push_back(f.is_null() ? sql::SqlValue() : sql::SqlValue(QString::fromUtf8(f.c_str())));
        }
    }
    // No barcode from the server: an existing order keeps its own, a new one gets the default.
    if (values[0].isNull())
        values[0] = !local.empty() && !local.front().valueAt(2).isNull() ? local.front().valueAt(2)
                                                                         : sql::SqlValue(QStringLiteral("ORD-%1").arg(*invoice));
    // These four follow the eleven content values in the order of the last four placeholders:
    // updated_at, deleted_at, remote_id, invoice_id.
    values.push_back(dlvStamp(r[2 + n]));
    values.push_back(dlvStamp(r[3 + n]));
    values.push_back(sql::SqlValue(remoteId));
    values.push_back(sql::SqlValue(*invoice));
    // The conflict target is the invoice, so an order made here before the server's arrived is
    // taken over and gets its remote_id instead of becoming a second row. deleted_at is
    // overwritten too: a deletion arrives as a stamp, a restored order as null.
    c.execute("INSERT INTO delivery_orders (order_barcode, address2, custom_request, delivery_type, "
              "delivery_date_time_window, attentions, number_of_bags, delivery_status, phone_number2, time_to_receive, "
              "notes, updated_at, deleted_at, remote_id, invoice_id, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
              "?, ?, ?, ?, 1) ON CONFLICT (invoice_id) DO UPDATE SET order_barcode = excluded.order_barcode, "
              "address2 = excluded.address2, custom_request = excluded.custom_request, "
              "delivery_type = excluded.delivery_type, delivery_date_time_window = excluded.delivery_date_time_window, "
              "attentions = excluded.attentions, number_of_bags = excluded.number_of_bags, "
              "delivery_status = excluded.delivery_status, phone_number2 = excluded.phone_number2, "
              "time_to_receive = excluded.time_to_receive, notes = excluded.notes, updated_at = excluded.updated_at, "
              "deleted_at = excluded.deleted_at, remote_id = excluded.remote_id, is_pushed = 1",
              values);
    transaction.commit();
}

// Reads pages in (sync_xid, id) order, applies them and stores the cursor after each page. Rows
// may be read twice across runs, which the upsert in applyPulled tolerates.
void PostgresDeliveryOrderSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== DELIVERY ORDER PULL SYNC START ==="));
    std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    // Has to come before the queries below, which select, filter and sort by sync_xid.
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.delivery_orders"));
    QStringList content;
    for (const char* c : kDeliveryContent) content << QString::fromLatin1(c);
    const QString select = QStringLiteral("SELECT id, invoice_id, %1, updated_at, deleted_at, sync_xid FROM public.delivery_orders\n")
                               .arg(content.join(QStringLiteral(", ")));
    // Two ids, eleven content columns and two stamps come first, so sync_xid is at index 15.
    const int markColumn = 4 + int(std::size(kDeliveryContent));
    int count = 0;
    int total = 0;
    // Pages follow the last row read; the stored cursor never passes the first
    // page's xmin, since marks from there on may belong to transactions its
    // snapshot did not see (a later page cannot tell them apart).
    std::optional<std::pair<qint64, qint64>> position;
    std::optional<qint64> runXmin;
    for (bool more = true; more;) {
        pqxx::result rows;
        qint64 xmin = 0;
        {
            // Repeatable read gives the count and the page one snapshot. The transaction ends with
            // this block, so it is not held open while rows are applied and invoices fetched.
            pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
            xmin = sync_sql::beginPages(tx);
            if (!runXmin) runXmin = xmin;
            xmin = *runXmin;
            sync_sql::RemoteParams params;
            QString filter;
            if (position) {
                // Compares the pair as a whole: after (700, 12) come (700, 13) and (701, 1), but
                // not (700, 12) again. It has to match the ORDER BY, or rows would be skipped or
                // repeated between pages.
                filter = QStringLiteral("WHERE (sync_xid, id) > ($1::bigint, $2::bigint)\n");
                params = {std::to_string(position->first), std::to_string(position->second)};
            } else if (cursor && cursor->afterId) {
                // The stored run stopped between pages, so this one goes on behind its last row.
                // The cast to bigint accepts the zero-padded id kept in the cursor.
                filter = QStringLiteral("WHERE (sync_xid, id) > ($1::bigint, $2::bigint)\n");
                params = {std::to_string(cursor->mark), cursor->afterId->toStdString()};
            } else if (cursor) {
                // A cursor without an id includes its own mark, since a transaction with that
                // number may have committed after the last pull's snapshot.
                filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
                params = {std::to_string(cursor->mark)};
            }
            // Counted with the page's own filter, so a resumed pull reports what is left and not
            // the whole table. Later pages keep the first figure, which is why progress uses the
            // larger of count and total.
            if (count == 0)
                total = int(sync_sql::exec(tx, QStringLiteral("SELECT count(*) FROM public.delivery_orders ") + filter, params)[0][0]
                                .as<long long>());
            rows = sync_sql::exec(tx, select + filter + QStringLiteral("ORDER BY sync_xid, id LIMIT %1").arg(kDeliveryPage), params);
        }
        if (count == 0) AppLogger::i(QStringLiteral("Found %1 delivery orders to pull").arg(total));
        std::optional<PullCursor> reached;
        // Set at the first failure in a page. The rows after it are still applied, but reached no
        // longer moves, so the next pull reads them again along with the failed one.
        bool held = false;
        for (const auto& row : rows) {
            ++count;
            try {
                applyPulled(row);
            } catch (const SyncRunEnded&) {
                throw;
            } catch (const std::exception& error) {
                held = true;
                AppLogger::e(QStringLiteral("Error processing delivery order row"), error);
            }
            // A row kept back keeps the cursor before it: the next pull retries it.
            if (!held)
                reached = PullCursor::after(row[markColumn].as<long long>(),
                                            QStringLiteral("%1").arg(row[0].as<long long>(), 19, 10, QLatin1Char('0')), xmin);
            if (onProgress)
                onProgress(SyncOperation::pull, count, std::max(count, total), QStringLiteral("Delivery Order %1").arg(row[0].c_str()),
                           QStringLiteral("Pulled delivery order %1").arg(row[0].c_str()));
        }
        // A short page without failures means the end was reached. The cursor becomes the first
        // page's xmin without an id, and the next pull starts there with >=.
        if (!held && int(rows.size()) < kDeliveryPage) reached = PullCursor{xmin, std::nullopt};
        if (reached) watermarks().storePullCursor(*reached);
        if (!rows.empty()) position = {rows.back()[markColumn].as<long long>(), rows.back()[0].as<long long>()};
        // A failed row also ends the paging: held starts afresh on each page, so a further page
        // would move the cursor past that row.
        more = !held && int(rows.size()) == kDeliveryPage;
        cursor = reached;
        // Comes after the cursor is stored, so a run that ends here keeps this page's progress.
        SyncRun::checkpoint();
    }
    AppLogger::i(QStringLiteral("=== DELIVERY ORDER PULL SYNC END ==="));
}

void PostgresDeliveryOrderSyncService::_push(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== DELIVERY ORDER PUSH SYNC START ==="));
    // Taken before the rows are read, so the stored watermark is not later than an edit made while
    // the push runs.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto& c = db().connection();
    std::vector<SyncRow> rows;
    qint64 unbookedUpTo = 0;
    {
        // The deliveries and the stock their states moved, as of one moment.
        sql::Transaction read(c, sql::Transaction::Mode::deferred);
        // Read in the same transaction as the rows and given to booked() later as the upper bound,
        // so stock moved after this moment is not counted as sent with them.
        unbookedUpTo = StockQueries(c).unbookedMark();
        // Deleted rows too: a deletion must reach the other devices.
        for (const auto& r : c.query("SELECT * FROM delivery_orders WHERE is_pushed = 0 ORDER BY id"))
            rows.push_back(sync_sql::toSyncRow(r));
        // Closed before the first server call, so no local transaction stays open while the
        // network is awaited.
        read.commit();
    }
    AppLogger::i(QStringLiteral("Found %1 delivery orders to push").arg(rows.size()));
    if (rows.empty()) return;
    const auto remote = openTenantConnection();
    const int n = int(rows.size());
    int count = 0;
    for (const SyncRow& row : rows) {
        ++count;
        const qint64 localId = row.value(QStringLiteral("id")).toLongLong();
        const qint64 invoice = row.value(QStringLiteral("invoice_id")).toLongLong();
        try {
            auto remoteInvoice = _getInvoiceRemoteId(invoice);
            if (!remoteInvoice) {
                AppLogger::w(QStringLiteral("Delivery order for invoice %1 has no remote invoice ID - pushing invoice first...")
                                 .arg(invoice));
                (void)invoices().pushSingleInvoice(invoice);
                // The lookup decides whether the invoice got through; the result of the push
                // itself is ignored.
                remoteInvoice = _getInvoiceRemoteId(invoice);
            }
            if (!remoteInvoice) {
                AppLogger::w(QStringLiteral("Skipping delivery order: invoice %1 still has no remote ID after push").arg(invoice));
                // The order keeps is_pushed = 0, so the next push finds it again.
                continue;
            }
            // Keyed by invoice on the server: a re-send after a lost reply writes the same row.
            qint64 remoteId = 0;
            {
                pqxx::work tx(*remote);
                // One list yields the columns, the placeholders and the SET clause. invoice_id
                // comes first so that mid(1) leaves the conflict key out of the updates. With
                // invoice_id and order_barcode alone, the placeholders would be "@invoice_id,
                // @order_barcode" and the update "order_barcode = EXCLUDED.order_barcode".
                QStringList names{QStringLiteral("invoice_id")};
                for (const char* col : kDeliveryContent) names << QString::fromLatin1(col);
                names << QStringLiteral("updated_at") << QStringLiteral("deleted_at");
                QStringList updates;
                for (const QString& name : names.mid(1)) updates << name + QStringLiteral(" = EXCLUDED.") + name;
                NamedQuery upsert{QStringLiteral("INSERT INTO public.delivery_orders (%1) VALUES (@%2) ON CONFLICT "
                                                 "(invoice_id) DO UPDATE SET %3 RETURNING id")
                                      .arg(names.join(QStringLiteral(", ")), names.join(QStringLiteral(", @")),
                                           updates.join(QStringLiteral(", ")))};
                upsert.bind(QStringLiteral("invoice_id"), qlonglong(*remoteInvoice));
                for (const char* col : kDeliveryContent)
                    upsert.bind(QString::fromLatin1(col), row.value(QString::fromLatin1(col)));
                upsert.bind(QStringLiteral("updated_at"), dlvServerStamp(row.value(QStringLiteral("updated_at"))))
                    .bind(QStringLiteral("deleted_at"), dlvServerStamp(row.value(QStringLiteral("deleted_at"))));
                // DO UPDATE has no condition, so RETURNING gives one row for a new order and for
                // an existing one alike.
                remoteId = upsert.exec(tx)[0][0].as<long long>();
                tx.commit();
            }
            // Marked only when unchanged since read.
            {
                // The server id, the sent mark and the stock booking take effect together. If the
                // program stops before this commit, the order is still unsent and the next push
                // repeats the same upsert.
                sql::Transaction local(c);
                // Stored apart from the sent mark, so an order edited during the send still learns
                // its server id while it stays unsent.
                c.execute("UPDATE delivery_orders SET remote_id = ? WHERE id = ?",
                          {sql::SqlValue(remoteId), sql::SqlValue(localId)});
                push_mark::markIfUnchanged(c, QStringLiteral("delivery_orders"), row);
                StockQueries(c).booked(
                    StockQueries::unbookedDocument(QStringLiteral("delivery_orders"), QString::number(invoice)),
                    unbookedUpTo);
                local.commit();
            }
            if (onProgress)
                onProgress(SyncOperation::push, count, n, QStringLiteral("Delivery Order %1").arg(localId),
                           QStringLiteral("Pushed delivery order %1").arg(localId));
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // On a closed connection no later row could be sent either, so the push ends here.
            // With an open one, only this order is left unsent.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Error pushing delivery order %1").arg(localId), error);
        }
        SyncRun::checkpoint();
    }
    // Also reached when some orders failed. They are not lost, because the selection above goes by
    // is_pushed and not by this stamp.
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== DELIVERY ORDER PUSH SYNC END ==="));
}

}  // namespace orvo

#include "moc_postgres_delivery_order_sync_service.cpp"
