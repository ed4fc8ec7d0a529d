#include "app/services/sync/postgres_invoice_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_product_packages_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/postgres_warehouse_sync_service.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"

#include <pqxx/transaction>

#include <atomic>
#include <cmath>
#include <map>
#include <stdexcept>

namespace orvo {

namespace {

constexpr int kInvoicePage = 500;
std::atomic<bool> invColumnsRepaired{false};

enum class InvKind { text, uuid, real, integer, boolean, date };
struct InvColumn {
    const char* name;
    InvKind kind;
};

// Shared by both directions; `customer_id`, `warehouse_id`, `original_invoice_id` are mapped apart.
const std::vector<InvColumn> kInvoiceColumns{
    {"date", InvKind::date},          {"subtotal", InvKind::real},
    {"tax", InvKind::real},           {"total", InvKind::real},
    {"order_type", InvKind::text},    {"payment_status", InvKind::text},
    {"payment_method", InvKind::text}, {"amount_paid", InvKind::real},
    {"historical_tax_percentage", InvKind::real}, {"historical_tax_included", InvKind::boolean},
    {"historical_main_currency", InvKind::text},  {"historical_exchange_rate", InvKind::real},
    {"order_discount_percent", InvKind::real},    {"confirmed_sales_order_id", InvKind::integer},
    {"cancellation_reason", InvKind::text},       {"preparation_status", InvKind::text},
    {"notes", InvKind::text},         {"scheduled_date", InvKind::date},
    {"deleted_at", InvKind::date}};

const std::vector<InvColumn> kLineColumns{
    {"product_barcode", InvKind::text},  {"product_name", InvKind::text},
    {"quantity", InvKind::integer},      {"received_quantity", InvKind::integer},
    {"price", InvKind::real},            {"taxes", InvKind::real},
    {"discount_percent", InvKind::real}, {"line_total", InvKind::real},
    {"cost", InvKind::real},             {"historical_tax_percentage", InvKind::real},
    {"historical_tax_included", InvKind::boolean}, {"historical_main_currency", InvKind::text},
    {"historical_exchange_rate", InvKind::real},   {"notes", InvKind::text},
    {"attribute_options", InvKind::text},          {"deleted_at", InvKind::date}};

// What a remote value missing or unusable becomes locally.
sql::SqlValue invFallback(const char* name)
{
    const std::string n(name);
    if (n == "historical_tax_percentage") return sql::SqlValue(10.0);
    if (n == "historical_exchange_rate") return sql::SqlValue(1.0);
    if (n == "historical_main_currency") return sql::SqlValue(QStringLiteral("USD"));
    if (n == "quantity") return sql::SqlValue(qint64(1));
    if (n == "order_type") return sql::SqlValue(QStringLiteral("posOrder"));
    if (n == "payment_status") return sql::SqlValue(QStringLiteral("unpaid"));
    return sql::SqlValue();
}

sql::SqlValue invToLocal(const pqxx::field& f, const InvColumn& column)
{
    if (f.is_null()) {
        const sql::SqlValue fallback = invFallback(column.name);
        if (!fallback.isNull() || column.kind != InvKind::real) return fallback;
        return std::string(column.name) == "order_discount_percent" || std::string(column.name) == "discount_percent"
                   ? sql::SqlValue()
                   : sql::SqlValue(0.0);
    }
    const QVariant value = sync_values::fromRemote(f);
    switch (column.kind) {
    case InvKind::date: {
        const auto d = sync_values::parseRemoteDate(value);
        return d ? sql::SqlValue(qint64(d->toSecsSinceEpoch())) : sql::SqlValue();
    }
    case InvKind::boolean: {
        const QString t = QString::fromUtf8(f.c_str());
        return sql::SqlValue(t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("1"));
    }
    case InvKind::real: return sql::SqlValue(sync_values::parseNumeric(value));
    case InvKind::integer: return sql::SqlValue(qint64(std::trunc(sync_values::parseNumeric(value))));
    default: return sql::SqlValue(QString::fromUtf8(f.c_str()));
    }
}

QVariant invToRemote(const QVariant& local, InvKind kind)
{
    if (local.isNull()) return {};
    switch (kind) {
    case InvKind::date: {
        const auto d = sync_values::localDate(local);
        return d ? QVariant(d->toUTC()) : QVariant();
    }
    case InvKind::boolean: return QVariant(local.toLongLong() != 0);
    case InvKind::integer: return QVariant(qlonglong(std::trunc(local.toDouble())));
    default: return local;
    }
}

QString invSelectList(const std::vector<InvColumn>& columns, const char* prefix)
{
    QStringList out;
    for (const InvColumn& c : columns) out << QString::fromLatin1(prefix) + QString::fromLatin1(c.name);
    return out.join(QStringLiteral(", "));
}

QString invKey(qint64 id)
{
    return QStringLiteral("%1").arg(id, 19, 10, QLatin1Char('0'));
}

std::vector<qint64> invReserve(pqxx::transaction_base& tx, const char* table, int count)
{
    std::vector<qint64> ids;
    if (count <= 0) return ids;
    for (const auto& r : sync_sql::exec(tx,
                                        QStringLiteral("SELECT nextval(pg_get_serial_sequence('public.%1', 'id')) FROM "
                                                       "generate_series(1, $1)")
                                            .arg(QString::fromLatin1(table)),
                                        {std::to_string(count)}))
        ids.push_back(r[0].as<long long>());
    return ids;
}

}  // namespace

PostgresInvoiceSyncService::PostgresInvoiceSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("invoices"),
                             {QStringLiteral("Skipping invoice sync: no user logged in"),
                              QStringLiteral("Invoice pull failed"), QStringLiteral("Invoice push failed")})
{
}

PostgresInvoiceSyncService::~PostgresInvoiceSyncService() = default;

CatalogueSyncServices& PostgresInvoiceSyncService::catalogue()
{
    if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
    return *catalogue_;
}

void PostgresInvoiceSyncService::resetColumnRepairForTesting()
{
    invColumnsRepaired = false;
}

void PostgresInvoiceSyncService::ensureRemoteColumns(pqxx::connection& remote)
{
    if (invColumnsRepaired) return;
    pqxx::work tx(remote);
    sync_sql::exec(tx, QStringLiteral("ALTER TABLE public.invoice_lines ADD COLUMN IF NOT EXISTS notes TEXT, "
                                      "ADD COLUMN IF NOT EXISTS cost NUMERIC(15,2) DEFAULT 0, "
                                      "ADD COLUMN IF NOT EXISTS attribute_options TEXT"));
    tx.commit();
    invColumnsRepaired = true;
}

std::optional<QString> PostgresInvoiceSyncService::ensureLocal(const char* table, const QString& id)
{
    const std::string sql = "SELECT 1 FROM " + std::string(table) + " WHERE id = ?";
    const auto here = [&] { return db().connection().queryValue(sql, {id}).has_value(); };
    if (id.isEmpty()) return std::nullopt;
    if (here()) return id;
    const QString key = QStringLiteral("pull:") + QString::fromLatin1(table) + QLatin1Char(':') + id;
    if (triedThisRun_.contains(key)) return std::nullopt;
    triedThisRun_.insert(key);
    AppLogger::w(QStringLiteral("Invoice names %1 %2 not found locally - fetching from remote...")
                     .arg(QString::fromLatin1(table), id));
    const std::string t(table);
    if (t == "contacts") (void)catalogue().contacts().pullSingle(id);
    else if (t == "products") (void)catalogue().products().pullSingle(id);
    else if (!triedThisRun_.contains(QStringLiteral("pull:warehouses"))) {
        triedThisRun_.insert(QStringLiteral("pull:warehouses"));
        PostgresWarehouseSyncService(db()).pullThenPush();
    }
    return here() ? std::optional<QString>(id) : std::nullopt;
}

void PostgresInvoiceSyncService::applyPulled(const pqxx::row& r, const std::vector<pqxx::row>& lines)
{
    // r: id, customer_id, warehouse_id, original_invoice_id, updated_at, then kInvoiceColumns.
    const qint64 remoteId = r[0].as<long long>();
    // Every local document names its customer: one without is left on the server.
    if (r[1].is_null()) {
        AppLogger::w(QStringLiteral("Skipping invoice %1: it names no customer").arg(remoteId));
        return;
    }
    const auto customer = ensureLocal("contacts", QString::fromUtf8(r[1].c_str()));
    if (!customer) throw std::runtime_error("customer " + std::string(r[1].c_str()) + " not found locally after sync");
    const auto warehouse = r[2].is_null() ? std::nullopt : ensureLocal("warehouses", QString::fromUtf8(r[2].c_str()));
    std::map<std::string, std::optional<QString>> products;
    for (const auto& l : lines)
        if (!l[2].is_null() && !products.count(l[2].c_str()))
            products[l[2].c_str()] = ensureLocal("products", QString::fromUtf8(l[2].c_str()));
    auto& c = db().connection();
    const auto remoteUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(r[4]));
    sql::Transaction transaction(c);
    const auto local = c.query("SELECT id, updated_at, is_pushed FROM invoices WHERE remote_id = ? LIMIT 1",
                               {sql::SqlValue(remoteId)});
    if (!local.empty() && local.front().valueAt(2).integer() != 1) {
        const auto localUpdated = sync_values::localDate(sync_values::fromLocal(local.front().valueAt(1)));
        if (localUpdated && (!remoteUpdated || *localUpdated > *remoteUpdated)) {
            AppLogger::i(QStringLiteral("Skipped update for invoice %1: local version is newer").arg(remoteId));
            return;
        }
    }
    // A reference to itself is cut; one to another document links only when it is here.
    sql::SqlValue original;
    if (!r[3].is_null() && r[3].as<long long>() != remoteId)
        if (const auto o = c.queryValue("SELECT id FROM invoices WHERE remote_id = ?", {sql::SqlValue(qint64(r[3].as<long long>()))}))
            original = *o;
    QStringList names{QStringLiteral("customer_id"), QStringLiteral("warehouse_id"), QStringLiteral("original_invoice_id"),
                      QStringLiteral("updated_at")};
    sql::Args values{sql::SqlValue(*customer),
                     warehouse ? sql::SqlValue(*warehouse) : sql::SqlValue(), original,
                     remoteUpdated ? sql::SqlValue(qint64(remoteUpdated->toSecsSinceEpoch())) : sql::SqlValue()};
    for (size_t i = 0; i < kInvoiceColumns.size(); ++i) {
        names << QString::fromLatin1(kInvoiceColumns[i].name);
        values.push_back(invToLocal(r[int(i) + 5], kInvoiceColumns[i]));
    }
    qint64 localId = 0;
    if (local.empty()) {
        values.push_back(sql::SqlValue(remoteId));
        QStringList marks;
        for (int i = 0; i < names.size() + 1; ++i) marks << QStringLiteral("?");
        c.execute(("INSERT INTO invoices (" + names.join(QStringLiteral(", ")) + ", remote_id, is_pushed) VALUES (" +
                   marks.join(QStringLiteral(", ")) + ", 1)")
                      .toStdString(),
                  values);
        localId = c.queryValue("SELECT last_insert_rowid()")->integer();
    } else {
        localId = local.front().valueAt(0).integer();
        values.push_back(sql::SqlValue(localId));
        c.execute(("UPDATE invoices SET " + names.join(QStringLiteral(" = ?, ")) + " = ?, is_pushed = 1 WHERE id = ?")
                      .toStdString(),
                  values);
    }
    // Lines by the server's id: receipts and options kept, only lines gone remotely removed.
    QStringList kept;
    for (const auto& l : lines) {
        // l: id, product_id, product uuid text again, warehouse_id, updated_at, then kLineColumns.
        const qint64 lineId = l[0].as<long long>();
        const auto product = l[2].is_null() ? std::nullopt : products[l[2].c_str()];
        const auto lineWarehouse = l[3].is_null() ? std::nullopt : ensureLocal("warehouses", QString::fromUtf8(l[3].c_str()));
        QStringList lineNames{QStringLiteral("product_id"), QStringLiteral("warehouse_id"), QStringLiteral("updated_at")};
        const auto lineUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(l[4]));
        sql::Args lineValues{product ? sql::SqlValue(*product) : sql::SqlValue(),
                             lineWarehouse ? sql::SqlValue(*lineWarehouse) : sql::SqlValue(),
                             lineUpdated ? sql::SqlValue(qint64(lineUpdated->toSecsSinceEpoch())) : sql::SqlValue()};
        for (size_t i = 0; i < kLineColumns.size(); ++i) {
            lineNames << QString::fromLatin1(kLineColumns[i].name);
            lineValues.push_back(invToLocal(l[int(i) + 5], kLineColumns[i]));
        }
        lineValues.push_back(sql::SqlValue(localId));
        lineValues.push_back(sql::SqlValue(lineId));
        if (c.execute(("UPDATE invoice_lines SET " + lineNames.join(QStringLiteral(" = ?, ")) +
                       " = ?, is_pushed = 1 WHERE invoice_id = ? AND remote_id = ?")
                          .toStdString(),
                      lineValues) == 0) {
            QStringList marks;
            for (int i = 0; i < lineNames.size() + 2; ++i) marks << QStringLiteral("?");
            c.execute(("INSERT INTO invoice_lines (" + lineNames.join(QStringLiteral(", ")) +
                       ", invoice_id, remote_id, is_pushed) VALUES (" + marks.join(QStringLiteral(", ")) + ", 1)")
                          .toStdString(),
                      lineValues);
        }
        kept << QString::number(lineId);
    }
    c.execute(("DELETE FROM invoice_lines WHERE invoice_id = ? AND remote_id IS NOT NULL" +
               (kept.isEmpty() ? QString() : QStringLiteral(" AND remote_id NOT IN (") + kept.join(QLatin1Char(',')) + ")"))
                  .toStdString(),
              {sql::SqlValue(localId)});
    transaction.commit();
}

void PostgresInvoiceSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== INVOICE PULL SYNC START ==="));
    std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    ensureRemoteColumns(*remote);
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.invoices"));
    const QString invoiceSelect = QStringLiteral("SELECT id, customer_id::text, warehouse_id::text, original_invoice_id, "
                                                 "updated_at, %1, sync_xid FROM public.invoices\n")
                                      .arg(invSelectList(kInvoiceColumns, ""));
    const QString lineSelect = QStringLiteral("SELECT id, product_id::text, product_id::text, warehouse_id::text, "
                                              "updated_at, %1, invoice_id FROM public.invoice_lines WHERE invoice_id = "
                                              "ANY($1::bigint[]) ORDER BY id")
                                   .arg(invSelectList(kLineColumns, ""));
    const int markColumn = 5 + int(kInvoiceColumns.size());
    const int lineInvoiceColumn = 5 + int(kLineColumns.size());
    int done = 0;
    int total = 0;
    for (bool more = true; more;) {
        pqxx::result rows;
        std::map<qint64, std::vector<pqxx::row>> lines;
        qint64 xmin = 0;
        {
            // One snapshot for a page of documents and their lines.
            pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
            xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
            sync_sql::RemoteParams params;
            QString filter;
            if (cursor && cursor->afterId) {
                filter = QStringLiteral("WHERE (sync_xid > $1::bigint OR (sync_xid = $1::bigint AND id > $2::bigint))\n");
                params = {std::to_string(cursor->mark), cursor->afterId->toStdString()};
            } else if (cursor) {
                filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
                params = {std::to_string(cursor->mark)};
            }
            if (done == 0)
                total = int(sync_sql::exec(tx, QStringLiteral("SELECT count(*) FROM public.invoices ") + filter, params)[0][0]
                                .as<long long>());
            rows = sync_sql::exec(tx, invoiceSelect + filter + QStringLiteral("ORDER BY sync_xid, id LIMIT %1").arg(kInvoicePage),
                                  params);
            QStringList ids;
            for (const auto& row : rows) ids << QString::fromUtf8(row[0].c_str());
            if (!ids.isEmpty())
                for (const auto& l : sync_sql::exec(tx, lineSelect, {("{" + ids.join(QLatin1Char(',')) + "}").toStdString()}))
                    lines[l[lineInvoiceColumn].as<long long>()].push_back(l);
        }
        if (done == 0 && !rows.empty() && onProgress)
            onProgress(SyncOperation::pull, 0, total, std::nullopt, QStringLiteral("Processing invoices..."));
        std::optional<PullCursor> reached;
        bool held = false;
        for (const auto& row : rows) {
            ++done;
            try {
                applyPulled(row, lines[row[0].as<long long>()]);
            } catch (const SyncRunEnded&) {
                throw;
            } catch (const std::exception& error) {
                held = true;
                AppLogger::e(QStringLiteral("Error processing invoice %1 from remote").arg(row[0].c_str()), error);
            }
            // A failed document keeps the cursor before it: the next pull retries it.
            if (!held) reached = PullCursor::after(row[markColumn].as<long long>(), invKey(row[0].as<long long>()), xmin);
            if (onProgress && (done % 10 == 0 || done == total))
                onProgress(SyncOperation::pull, done, std::max(done, total), QStringLiteral("Invoice %1").arg(row[0].c_str()),
                           QStringLiteral("Processed %1 of %2 invoices").arg(done).arg(total));
        }
        if (!held && int(rows.size()) < kInvoicePage) reached = PullCursor{xmin, std::nullopt};
        if (reached) watermarks().storePullCursor(*reached);
        more = !held && int(rows.size()) == kInvoicePage && reached && reached->afterId;
        cursor = reached;
        SyncRun::checkpoint();
    }
    AppLogger::i(QStringLiteral("=== INVOICE PULL SYNC COMPLETE ==="));
}

bool PostgresInvoiceSyncService::ensureRemote(pqxx::connection& remote, const char* table, const QString& id)
{
    const auto there = [&] {
        pqxx::work tx(remote);
        const bool found = !sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM public.%1 WHERE id = $1::uuid")
                                                   .arg(QString::fromLatin1(table)),
                                           {id.toStdString()})
                                .empty();
        tx.commit();
        return found;
    };
    // Known there once seen this run: one question per customer, warehouse and product.
    const QString seen = QStringLiteral("there:") + QString::fromLatin1(table) + QLatin1Char(':') + id;
    if (triedThisRun_.contains(seen)) return true;
    if (there()) {
        triedThisRun_.insert(seen);
        return true;
    }
    const QString key = QStringLiteral("push:") + QString::fromLatin1(table) + QLatin1Char(':') + id;
    if (triedThisRun_.contains(key)) return false;
    triedThisRun_.insert(key);
    AppLogger::w(QStringLiteral("Invoice names %1 %2 not synced to remote yet - pushing it first...")
                     .arg(QString::fromLatin1(table), id));
    const std::string t(table);
    if (t == "contacts") (void)catalogue().contacts().pushSingle(id);
    else if (t == "products") (void)catalogue().products().pushSingle(id);
    else if (!triedThisRun_.contains(QStringLiteral("push:warehouses"))) {
        triedThisRun_.insert(QStringLiteral("push:warehouses"));
        PostgresWarehouseSyncService(db()).pullThenPush();
    }
    if (!there()) return false;
    triedThisRun_.insert(seen);
    return true;
}

bool PostgresInvoiceSyncService::pushInvoice(pqxx::connection& remote, const SyncRow& inv, int depth)
{
    auto& c = db().connection();
    const qint64 id = inv.value(QStringLiteral("id")).toLongLong();
    std::vector<SyncRow> lines;
    for (const auto& r : c.query("SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY id", {sql::SqlValue(id)}))
        lines.push_back(sync_sql::toSyncRow(r));
    const auto need = [&](const char* table, const QVariant& value) {
        return value.isNull() || value.toString().isEmpty() || ensureRemote(remote, table, value.toString());
    };
    if (!need("contacts", inv.value(QStringLiteral("customer_id"))) ||
        !need("warehouses", inv.value(QStringLiteral("warehouse_id")))) {
        AppLogger::w(QStringLiteral("Cannot push invoice %1: its customer or warehouse is not on the server").arg(id));
        return false;
    }
    QSet<QString> products;
    for (const SyncRow& l : lines) {
        if (!need("products", l.value(QStringLiteral("product_id"))) ||
            !need("warehouses", l.value(QStringLiteral("warehouse_id")))) {
            AppLogger::w(QStringLiteral("Cannot push invoice %1: a line's product or warehouse is not on the server").arg(id));
            return false;
        }
        products.insert(l.value(QStringLiteral("product_id")).toString());
    }
    // The document it refers to goes first; a reference to itself is cut.
    QVariant original;
    const QVariant originalLocal = inv.value(QStringLiteral("original_invoice_id"));
    if (!originalLocal.isNull() && originalLocal.toLongLong() != id) {
        auto ref = c.query("SELECT * FROM invoices WHERE id = ?", {sql::SqlValue(originalLocal.toLongLong())});
        if (!ref.empty()) {
            SyncRow refRow = sync_sql::toSyncRow(ref.front());
            if (refRow.value(QStringLiteral("remote_id")).isNull() && depth < 8) (void)pushInvoice(remote, refRow, depth + 1);
            const auto refRemote = c.queryValue("SELECT remote_id FROM invoices WHERE id = ?", {sql::SqlValue(originalLocal.toLongLong())});
            if (refRemote && !refRemote->isNull()) original = refRemote->integer();
        }
    }
    for (const QString& p : products) {
        const QString key = QStringLiteral("package:") + p;
        if (p.isEmpty() || triedThisRun_.contains(key)) continue;
        triedThisRun_.insert(key);
        PostgresProductPackagesSyncService::ensurePackagePushed(db(), remote, p);
    }
    // Server ids reserved and kept before sending: a re-send writes the same document and lines.
    QVariant remoteId = inv.value(QStringLiteral("remote_id"));
    int fresh = 0;
    for (const SyncRow& l : lines) fresh += l.value(QStringLiteral("remote_id")).isNull() ? 1 : 0;
    if (remoteId.isNull() || fresh > 0) {
        pqxx::work reserve(remote);
        const auto invoiceIds = invReserve(reserve, "invoices", remoteId.isNull() ? 1 : 0);
        const auto lineIds = invReserve(reserve, "invoice_lines", fresh);
        reserve.commit();
        sql::Transaction local(c);
        if (remoteId.isNull()) {
            remoteId = qlonglong(invoiceIds.front());
            c.execute("UPDATE invoices SET remote_id = ? WHERE id = ?", {sql::SqlValue(invoiceIds.front()), sql::SqlValue(id)});
        }
        size_t next = 0;
        for (SyncRow& l : lines) {
            if (!l.value(QStringLiteral("remote_id")).isNull()) continue;
            c.execute("UPDATE invoice_lines SET remote_id = ? WHERE id = ?",
                      {sql::SqlValue(lineIds[next]), sync_sql::localId(l.value(QStringLiteral("id")))});
            l.insert(QStringLiteral("remote_id"), qlonglong(lineIds[next++]));
        }
        local.commit();
    }
    {
        // The document and its lines in one transaction: the server's stock moves once or not at all.
        pqxx::work tx(remote);
        QStringList names{QStringLiteral("id"), QStringLiteral("customer_id"), QStringLiteral("warehouse_id"),
                          QStringLiteral("original_invoice_id")};
        for (const InvColumn& col : kInvoiceColumns) names << QString::fromLatin1(col.name);
        QStringList updates;
        for (const QString& n : names.mid(1)) updates << n + QStringLiteral(" = EXCLUDED.") + n;
        NamedQuery upsert{QStringLiteral("INSERT INTO public.invoices (%1) VALUES (@%2) ON CONFLICT (id) DO UPDATE SET %3")
                              .arg(names.join(QStringLiteral(", ")), names.join(QStringLiteral(", @")),
                                   updates.join(QStringLiteral(", ")))};
        upsert.bind(QStringLiteral("id"), remoteId)
            .bind(QStringLiteral("customer_id"), inv.value(QStringLiteral("customer_id")))
            .bind(QStringLiteral("warehouse_id"), inv.value(QStringLiteral("warehouse_id")))
            .bind(QStringLiteral("original_invoice_id"), original);
        for (const InvColumn& col : kInvoiceColumns)
            upsert.bind(QString::fromLatin1(col.name), invToRemote(inv.value(QString::fromLatin1(col.name)), col.kind));
        upsert.exec(tx);
        QStringList lineNames{QStringLiteral("id"), QStringLiteral("invoice_id"), QStringLiteral("product_id"),
                              QStringLiteral("warehouse_id")};
        for (const InvColumn& col : kLineColumns) lineNames << QString::fromLatin1(col.name);
        QStringList lineUpdates;
        for (const QString& n : lineNames.mid(1)) lineUpdates << n + QStringLiteral(" = EXCLUDED.") + n;
        const QString lineSql = QStringLiteral("INSERT INTO public.invoice_lines (%1) VALUES (@%2) ON CONFLICT (id) DO UPDATE SET %3")
                                    .arg(lineNames.join(QStringLiteral(", ")), lineNames.join(QStringLiteral(", @")),
                                         lineUpdates.join(QStringLiteral(", ")));
        QStringList sent;
        for (const SyncRow& l : lines) {
            NamedQuery write{lineSql};
            write.bind(QStringLiteral("id"), l.value(QStringLiteral("remote_id")))
                .bind(QStringLiteral("invoice_id"), remoteId)
                .bind(QStringLiteral("product_id"), l.value(QStringLiteral("product_id")))
                .bind(QStringLiteral("warehouse_id"), l.value(QStringLiteral("warehouse_id")));
            for (const InvColumn& col : kLineColumns) {
                QVariant v = invToRemote(l.value(QString::fromLatin1(col.name)), col.kind);
                if (v.isNull() && std::string(col.name) == "product_name") v = QString();
                write.bind(QString::fromLatin1(col.name), v);
            }
            write.exec(tx);
            sent << QString::number(l.value(QStringLiteral("remote_id")).toLongLong());
        }
        sync_sql::exec(tx, QStringLiteral("DELETE FROM public.invoice_lines WHERE invoice_id = $1 AND NOT (id = ANY($2::bigint[]))"),
                       {remoteId.toString().toStdString(), ("{" + sent.join(QLatin1Char(',')) + "}").toStdString()});
        tx.commit();
    }
    // Marked only when unchanged since read.
    sql::Transaction local(c);
    for (const SyncRow& l : lines)
        c.execute("UPDATE invoice_lines SET is_pushed = 1 WHERE id = ? AND updated_at IS ? AND deleted_at IS ? AND "
                  "quantity IS ? AND received_quantity IS ?",
                  {sync_sql::localId(l.value(QStringLiteral("id"))), sync_values::toLocal(l.value(QStringLiteral("updated_at"))),
                   sync_values::toLocal(l.value(QStringLiteral("deleted_at"))),
                   sync_values::toLocal(l.value(QStringLiteral("quantity"))),
                   sync_values::toLocal(l.value(QStringLiteral("received_quantity")))});
    c.execute("UPDATE invoices SET is_pushed = 1 WHERE id = ? AND updated_at IS ? AND deleted_at IS ?",
              {sql::SqlValue(id), sync_values::toLocal(inv.value(QStringLiteral("updated_at"))),
               sync_values::toLocal(inv.value(QStringLiteral("deleted_at")))});
    local.commit();
    AppLogger::i(QStringLiteral("Pushed invoice %1 as remote %2").arg(id).arg(remoteId.toLongLong()));
    return true;
}

bool PostgresInvoiceSyncService::pushSingleInvoice(qint64 localId)
{
    const auto rows = db().connection().query("SELECT * FROM invoices WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) return false;
    const auto remote = openTenantConnection();
    ensureRemoteColumns(*remote);
    return pushInvoice(*remote, sync_sql::toSyncRow(rows.front()), 0);
}

void PostgresInvoiceSyncService::_push(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== INVOICE PUSH SYNC START ==="));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    std::vector<SyncRow> rows;
    for (const auto& r : db().connection().query("SELECT * FROM invoices WHERE is_pushed = 0 ORDER BY id"))
        rows.push_back(sync_sql::toSyncRow(r));
    AppLogger::i(QStringLiteral("Found %1 invoices to push").arg(rows.size()));
    if (rows.empty()) return;
    const int n = int(rows.size());
    if (onProgress) onProgress(SyncOperation::push, 0, n, std::nullopt, QStringLiteral("Pushing invoices..."));
    const auto remote = openTenantConnection();
    ensureRemoteColumns(*remote);
    int done = 0;
    for (const SyncRow& row : rows) {
        ++done;
        try {
            // Pushed meanwhile as the document another one refers to.
            const auto still = db().connection().queryValue("SELECT is_pushed FROM invoices WHERE id = ?",
                                                            {sync_sql::localId(row.value(QStringLiteral("id")))});
            if (still && !still->isNull() && still->integer() == 0) {
                const auto fresh = db().connection().query("SELECT * FROM invoices WHERE id = ?",
                                                           {sync_sql::localId(row.value(QStringLiteral("id")))});
                (void)pushInvoice(*remote, sync_sql::toSyncRow(fresh.front()), 0);
            }
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Error pushing invoice %1").arg(row.value(QStringLiteral("id")).toString()), error);
        }
        if (onProgress && (done % 10 == 0 || done == n))
            onProgress(SyncOperation::push, done, n, std::nullopt, QStringLiteral("Pushed %1 of %2 invoices").arg(done).arg(n));
        SyncRun::checkpoint();
    }
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== INVOICE PUSH SYNC COMPLETE ==="));
}

}  // namespace orvo

#include "moc_postgres_invoice_sync_service.cpp"
