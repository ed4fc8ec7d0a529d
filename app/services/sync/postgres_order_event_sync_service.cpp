/*
 * Moves order events both ways between the local SQLite table and the server's
 * public.order_events. A pull reads the rows changed since the stored cursor in one server
 * snapshot, stores each in its own local transaction, and parks those whose customer is not here
 * yet. A push sends unsent or recently changed orders, first sending the orders they link to, so
 * the two link columns can name server ids. The local remote_id column ties both directions
 * together: pulled rows are matched by it, and a push reserves it before writing the row. The set
 * of orders in flight, shared by the push methods, stops links that lead back to an order already
 * being resolved.
 */
#include "app/services/sync/postgres_order_event_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/parked_retry.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/push_mark.h"

#include <pqxx/transaction>

namespace orvo {

namespace {

// The key under which waiting orders are parked, released and looked up; the pull must use the
// same one for all three, or a parked order would not be found again.
const QString kOrderEntity = QStringLiteral("order_events");

// _applyRemoteOrderEvent reads these columns by position: 0 is id, 5 customer_id, 16 to 18 the
// created, updated and deleted stamps, 19 order_number. A new column goes at the end, or the
// indexes there must move with it. The text ends without a WHERE, because the pull adds a cursor
// filter and the retry of parked rows adds one by id.
const char* const kOrderSelect =
    "SELECT id, title, event_date_time, total, customer_name, customer_id::text, items, details, is_completed,\n"
    "is_cancelled, payment_status, is_postponed, original_order_id, postponed_from_order_id, notes,\n"
    "order_discount_percent, created_at, updated_at, deleted_at, order_number\n"
    "FROM public.order_events\n";

// By the reserved or known server id: a re-send after a lost acknowledgement,
// or after the server row went, writes the one row again.
const char* const kOrderUpsert =
    "INSERT INTO public.order_events (id, title, event_date_time, total, customer_name, customer_id, items,\n"
    "details, is_completed, is_cancelled, payment_status, is_postponed, original_order_id,\n"
    "postponed_from_order_id, notes, order_discount_percent, order_number, deleted_at)\n"
    "VALUES (@id, @title, @event_date_time, @total, @customer_name, @customer_id::uuid, @items, @details,\n"
    "@is_completed, @is_cancelled, @payment_status, @is_postponed, @original_order_id, @postponed_from_order_id,\n"
    "@notes, @order_discount_percent, @order_number, @deleted_at)\n"
    "ON CONFLICT (id) DO UPDATE SET\n"
    "title = EXCLUDED.title, event_date_time = EXCLUDED.event_date_time, total = EXCLUDED.total,\n"
    "customer_name = EXCLUDED.customer_name, customer_id = EXCLUDED.customer_id, items = EXCLUDED.items,\n"
    "details = EXCLUDED.details, is_completed = EXCLUDED.is_completed, is_cancelled = EXCLUDED.is_cancelled,\n"
    "payment_status = EXCLUDED.payment_status, is_postponed = EXCLUDED.is_postponed,\n"
    "original_order_id = EXCLUDED.original_order_id, postponed_from_order_id = EXCLUDED.postponed_from_order_id,\n"
    "notes = EXCLUDED.notes, order_discount_percent = EXCLUDED.order_discount_percent,\n"
    "order_number = EXCLUDED.order_number, deleted_at = EXCLUDED.deleted_at";

// The order matters: the push resolves these into links[0] and links[1] and binds them by index to
// original_order_id and postponed_from_order_id.
const QStringList kLinks = {QStringLiteral("original_order_id"), QStringLiteral("postponed_from_order_id")};

// Only a missing or null value counts as unfilled. Empty text is filled, so text() stores it as an
// empty string and not as NULL.
bool orderFilled(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

// Local stamps are whole seconds since the epoch; fractions of a second from the server are
// dropped, and no date becomes NULL.
sql::SqlValue orderStamp(const std::optional<QDateTime>& date)
{
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

// Turns a local stamp into a UTC date for the server; a value that gives no date is bound as NULL.
QVariant orderUtc(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(date->toUTC()) : QVariant();
}

// A link as an integer id; none when empty or not a whole number.
std::optional<qint64> linkId(const QVariant& value)
{
    if (!orderFilled(value)) return std::nullopt;
    bool ok = false;
    // The whole text must be a number: " 42 " gives 42, while "42.0" and "A7" give none.
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// A missing remote text stays NULL locally.
sql::SqlValue text(const QVariant& v)
{
    return orderFilled(v) ? sql::SqlValue(v.toString()) : sql::SqlValue();
}

}  // namespace

PostgresOrderEventSyncService::PostgresOrderEventSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("order_events"),
                             {QStringLiteral("Skipping sync: no user logged in"), QStringLiteral("Order event pull failed"),
                              QStringLiteral("Order event push failed")})
{
}

// Translates a server id into the local id of the same order, as text, since the two sides number
// their rows separately. The result is empty when the link is empty or no local order carries that
// server id.
QVariant PostgresOrderEventSyncService::localLink(const QVariant& remoteLink) const
{
    const auto id = linkId(remoteLink);
    if (!id) return {};
    const auto local = db().connection().queryValue("SELECT id FROM order_events WHERE remote_id = ?", {sql::SqlValue(*id)});
    return local ? QVariant(QString::number(local->integer())) : QVariant();
}

// Stores one server row, matched by remote_id, inside the caller's transaction. A returned text is
// the reason the row must wait, and the caller parks it. No value means the row is settled, which
// includes rows left alone because the local edit wins or because a deleted order was never here.
// A row without a title or date throws.
std::optional<QString> PostgresOrderEventSyncService::_applyRemoteOrderEvent(const pqxx::row& row)
{
    const qint64 remoteId = row[0].as<long long>();
    const QVariant title = sync_values::fromRemote(row[1]);
    const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(row[17]));
    const auto deleted = sync_values::parseRemoteDate(sync_values::fromRemote(row[18]));
    auto& c = db().connection();
    const auto local = c.query("SELECT id, updated_at, deleted_at, is_pushed FROM order_events WHERE remote_id = ? "
                               "LIMIT 1",
                               {sql::SqlValue(remoteId)});
    if (!local.empty()) {
        const auto& l = local.front();
        // A deletion counts as an edit too, so the later of the two stamps is weighed: updated at
        // 100 and deleted at 120 compares as 120. Only a row not yet sent can win; one already
        // sent takes the server's values.
        const auto localChange =
            sync_values::maxDate(sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("updated_at")))),
                                 sync_values::localDate(sync_values::fromLocal(l.value(QStringLiteral("deleted_at")))));
        const bool pushed = l.value(QStringLiteral("is_pushed")).integer() == 1;
        if (!pushed && updated && sync_values::unsentLocalEditWins(localChange, updated))
            return std::nullopt;  // the local change is as new or newer: the push sends it
    }
    // Handled before the customer check, so a deletion does not wait for a contact. Only the
    // stamps change; the other local fields stay as they were. An order that was never here is not
    // inserted just to be marked deleted.
    if (deleted) {
        if (local.empty()) return std::nullopt;
        c.execute("UPDATE order_events SET deleted_at = ?, updated_at = coalesce(?, updated_at) WHERE remote_id = ?",
                  {orderStamp(deleted), orderStamp(updated), sql::SqlValue(remoteId)});
        AppLogger::d(QStringLiteral("Soft deleted order event: %1").arg(title.toString()));
        return std::nullopt;
    }
    QVariant customer;
    const QVariant remoteCustomer = sync_values::fromRemote(row[5]);
    if (orderFilled(remoteCustomer)) {
        // Stored without its customer, the order would go back up without it
        // and take it off the server's row too: it waits for the contact.
        if (!c.queryValue("SELECT id FROM contacts WHERE id = ?", {remoteCustomer.toString()})) {
            AppLogger::w(QStringLiteral("Contact with UUID %1 not found locally - will be synced in next contacts sync")
                             .arg(remoteCustomer.toString()));
            // This is not a failure: the caller parks the row and the cursor can still move on.
            return QStringLiteral("its customer is not here");
        }
        customer = remoteCustomer.toString();
    }
    const auto eventAt = sync_values::parseRemoteDate(sync_values::fromRemote(row[2]));
    // The exception makes the pull loop count the row as failed, which keeps the cursor in place,
    // unlike a row that waits for its customer.
    if (!eventAt || title.typeId() != QMetaType::QString) throw std::runtime_error("remote order event without title or date");
    const auto discount = sync_values::parseNumericValue(sync_values::fromRemote(row[15]));
    const QVariant items = sync_values::fromRemote(row[6]);
    // These 16 values follow the column order shared by the INSERT and the UPDATE below. The
    // INSERT then appends server id, created and updated stamps (19 in all); the UPDATE appends
    // updated stamp and server id (18 in all). A new field must take the same place in both
    // statements and here. A missing payment status becomes "unpaid" and a missing discount 0.
    sql::Args args{title.toString(),
                   orderStamp(eventAt),
                   sql::SqlValue(sync_values::parseNumeric(sync_values::fromRemote(row[3]))),
                   text(sync_values::fromRemote(row[4])),
                   text(customer),
                   sql::SqlValue(items.toString()),
                   text(sync_values::fromRemote(row[7])),
                   sql::SqlValue(sync_values::fromRemote(row[8]).toBool()),
                   sql::SqlValue(sync_values::fromRemote(row[9]).toBool()),
                   orderFilled(sync_values::fromRemote(row[10])) ? sql::SqlValue(sync_values::fromRemote(row[10]).toString())
                                                                 : sql::SqlValue(QStringLiteral("unpaid")),
                   sql::SqlValue(sync_values::fromRemote(row[11]).toBool()),
                   text(localLink(sync_values::fromRemote(row[12]))),
                   text(localLink(sync_values::fromRemote(row[13]))),
                   text(sync_values::fromRemote(row[14])),
                   discount ? sql::SqlValue(discount->toDouble()) : sql::SqlValue(0.0),
                   text(sync_values::fromRemote(row[19]))};
    // Stands in for missing created or updated stamps on a new row. An existing row keeps its own
    // updated_at instead, through the coalesce in the UPDATE.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (local.empty()) {
        args.push_back(sql::SqlValue(remoteId));
        args.push_back(orderStamp(sync_values::parseRemoteDate(sync_values::fromRemote(row[16])).value_or(now)));
        args.push_back(orderStamp(updated.value_or(now)));
        c.execute("INSERT INTO order_events (title, event_date_time, total, customer_name, customer_id, items, details, "
                  "is_completed, is_cancelled, payment_status, is_postponed, original_order_id, postponed_from_order_id, "
                  "notes, order_discount_percent, order_number, remote_id, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  args);
        AppLogger::d(QStringLiteral("Inserted order event: %1").arg(title.toString()));
    } else {
        // The UPDATE also clears deleted_at, so an order deleted here comes back when the server
        // still has it live and the local deletion did not win above. Setting is_pushed to 1 drops
        // the unsent mark, since the server's values have replaced the local edit.
        args.push_back(orderStamp(updated));
        args.push_back(sql::SqlValue(remoteId));
        c.execute("UPDATE order_events SET title = ?, event_date_time = ?, total = ?, customer_name = ?, customer_id = ?, "
                  "items = ?, details = ?, is_completed = ?, is_cancelled = ?, payment_status = ?, is_postponed = ?, "
                  "original_order_id = ?, postponed_from_order_id = ?, notes = ?, order_discount_percent = ?, "
                  "order_number = ?, updated_at = coalesce(?, updated_at), is_pushed = 1, deleted_at = NULL "
                  "WHERE remote_id = ?",
                  args);
        AppLogger::d(QStringLiteral("Updated order event: %1").arg(title.toString()));
    }
    return std::nullopt;
}

// Rows are read in one go, the server transaction is closed, and only then are they stored
// locally. The cursor moves after the loop and only when no row failed; parked rows get their
// retry last.
void PostgresOrderEventSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== ORDER EVENT PULL SYNC START ==="));
    // Without a cursor no filter is added below, so the whole table is read.
    const std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    // Must come before the select, whose filter reads sync_xid.
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.order_events"));
    pqxx::result rows;
    qint64 xmin = 0;
    {
        // One snapshot: its xmin is where the next pull starts.
        pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
        // The lowest transaction id still running in this snapshot. If 500 is still open while 503
        // has committed, the pull sees the rows of 503 but stores 500, so the next pull reads from
        // 500 on and picks up what 500 committed later. Rows of 503 are then read twice, which the
        // match by remote_id turns into an update. Starting after the highest id seen would lose
        // the rows of 500.
        xmin = tx.exec1("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint")[0].as<long long>();
        sync_sql::RemoteParams params;
        QString filter;
        if (cursor) {
            filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
            params.push_back(std::to_string(cursor->mark));
        }
        rows = sync_sql::exec(tx, QString::fromLatin1(kOrderSelect) + filter + QStringLiteral("ORDER BY updated_at ASC, id ASC"),
                              params);
    }
    const int n = int(rows.size());
    if (n > 0) {
        AppLogger::i(QStringLiteral("Starting to pull %1 order events from remote").arg(n));
        if (onProgress) onProgress(SyncOperation::pull, 0, n, std::nullopt, QStringLiteral("Starting pull operation..."));
    }
    // An order waiting for its customer is parked: the cursor moves on and it is read again on schedule.
    ParkedRows parked(db().connection());
    // Read before the loop, so the list holds what earlier runs left due and not what this run is
    // about to park.
    const QStringList due = parked.due(kOrderEntity);
    // Used for both pulled and retried rows. A row settled in any way, even one skipped in favour
    // of the local edit, is released, so it is not retried once there is nothing left to wait for.
    const auto applyOrPark = [&](const pqxx::row& row) {
        const QString id = QString::fromUtf8(row[0].c_str());
        if (const auto reason = _applyRemoteOrderEvent(row))
            parked.park(kOrderEntity, id, *reason);
        else
            parked.release(kOrderEntity, id);
    };
    bool failed = false;
    int count = 0;
    for (const auto& row : rows) {
        const QString title = row[1].is_null() ? QStringLiteral("Unknown Order") : QString::fromUtf8(row[1].c_str());
        try {
            // One transaction per row keeps the rows stored before a failure, and commits a row
            // together with its parking or release.
            sql::Transaction transaction(db().connection());
            applyOrPark(row);
            transaction.commit();
            ++count;
            if (onProgress) onProgress(SyncOperation::pull, count, n, title, QStringLiteral("Pulled: ") + title);
        } catch (const SyncRunEnded&) {
            // The end of a run is not a fault of this row. It leaves before the cursor is stored,
            // so the next pull starts from the same place.
            throw;
        } catch (const std::exception& error) {
            // The loop goes on to the remaining rows; they will be read again next time because
            // the cursor stays.
            failed = true;
            AppLogger::e(QStringLiteral("Error applying remote order event"), error);
        }
    }
    // A failing row keeps the cursor where it was: the next pull retries it.
    if (!failed) watermarks().storePullCursor({xmin, std::nullopt});
    // Parked orders are fetched by id because the cursor may already be past them, and the
    // ordinary select would not return them until they change again.
    retryParkedRows(*remote, db().connection(), parked, kOrderEntity, due,
                    QString::fromLatin1(kOrderSelect) + QStringLiteral("WHERE id = $1::bigint"), applyOrPark,
                    QStringLiteral("Error applying remote order event"));
    AppLogger::i(QStringLiteral("=== ORDER EVENT PULL SYNC END ==="));
}

// The opposite of localLink: gives the server id of a linked local order, sending that order first
// when it has none. An error while sending it passes through, so the order that names it is not
// written either.
QVariant PostgresOrderEventSyncService::remoteLink(const QVariant& local)
{
    const auto id = linkId(local);
    if (!id) return {};
    const auto read = [&] {
        return db().connection().queryValue("SELECT remote_id FROM order_events WHERE id = ?", {sql::SqlValue(*id)});
    };
    auto linked = read();
    // The linked order no longer exists here, so there is nothing to send and the link goes up
    // empty.
    if (!linked) return {};
    if (linked->isNull()) {
        // The order it came from goes first, so the link has a server id to name.
        pushSingleOrderEvent(*id);
        // The id is read from the table again because the push stores it there and returns only
        // success. It can still be missing: the linked order may be in flight already, or was
        // deleted before it was ever sent.
        linked = read();
    }
    return linked && !linked->isNull() ? QVariant(QString::number(linked->integer())) : QVariant();
}

// Writes one order to the server and gives its server id, or none when it was deleted before ever
// being sent. The steps depend on their order: links are resolved first, since that may push other
// orders over connections of their own, then a server id is reserved, then the row is written. It
// does not mark the order as sent; _push does that.
std::optional<qint64> PostgresOrderEventSyncService::_pushOrderEventToRemote(pqxx::connection& remote,
                                                                             const SyncRow& order)
{
    auto& c = db().connection();
    const QVariant localId = order.value(QStringLiteral("id"));
    const bool deleted = orderFilled(order.value(QStringLiteral("deleted_at")));
    // Read again: a link sent earlier in this push may have given the row its server id.
    const auto stored = c.queryValue("SELECT remote_id FROM order_events WHERE id = ?", {sync_sql::localId(localId)});
    QVariant remoteId = stored && !stored->isNull() ? QVariant(stored->integer()) : QVariant();
    // Made and deleted here before it ever left: the server never needs it.
    if (!orderFilled(remoteId) && deleted) return std::nullopt;
    const qint64 self = localId.toLongLong();
    // Guards against links that form a loop. If 7 links to 5 and 5 links to 7, pushing 7 pushes 5,
    // whose link asks for 7 again; pushSingleOrderEvent finds 7 here and returns false, so 5 goes
    // up without that link and 7 follows with its own. Without the mark the two would call each
    // other without end.
    inFlight_.insert(self);
    QVariant links[2];
    try {
        for (int i = 0; i < 2; ++i) links[i] = remoteLink(order.value(kLinks[i]));
    } catch (...) {
        // An order left in the set after an error would be refused by every later
        // pushSingleOrderEvent on this service.
        inFlight_.remove(self);
        throw;
    }
    inFlight_.remove(self);
    const QVariant customerId = order.value(QStringLiteral("customer_id"));
    // A customer id without a local contact is sent as NULL; the customer's name still goes up
    // from the order itself.
    const bool customerHere =
        orderFilled(customerId) && c.queryValue("SELECT id FROM contacts WHERE id = ?", {customerId.toString()});
    // The id is reserved, committed and stored locally before the row itself is sent. If 81 is
    // reserved and the connection then drops, remote_id stays 81 and the next attempt writes row
    // 81 through ON CONFLICT, where letting the insert choose an id could leave a second copy. A
    // reserved id that is not used merely leaves a gap in the sequence.
    if (!orderFilled(remoteId)) {
        pqxx::work tx(remote);
        const qint64 reserved =
            tx.exec1("SELECT nextval(pg_get_serial_sequence('public.order_events', 'id'))")[0].as<long long>();
        tx.commit();
        c.execute("UPDATE order_events SET remote_id = ? WHERE id = ?", {sql::SqlValue(reserved), sync_sql::localId(localId)});
        remoteId = reserved;
        AppLogger::d(QStringLiteral("Created remote order event with ID: %1").arg(reserved));
    }
    const QVariant discount = order.value(QStringLiteral("order_discount_percent"));
    // The names bound here must match the @ names in kOrderUpsert. Local flags are integers, so
    // anything but 0 is true and a missing one is false.
    NamedQuery upsert{QString::fromLatin1(kOrderUpsert)};
    upsert.bind(QStringLiteral("id"), remoteId)
        .bind(QStringLiteral("title"), order.value(QStringLiteral("title")))
        .bind(QStringLiteral("event_date_time"), orderUtc(order.value(QStringLiteral("event_date_time"))))
        .bind(QStringLiteral("total"), order.value(QStringLiteral("total")))
        .bind(QStringLiteral("customer_name"), order.value(QStringLiteral("customer_name")))
        .bind(QStringLiteral("customer_id"), customerHere ? customerId : QVariant())
        .bind(QStringLiteral("items"), order.value(QStringLiteral("items")))
        .bind(QStringLiteral("details"), order.value(QStringLiteral("details")))
        .bind(QStringLiteral("is_completed"), order.value(QStringLiteral("is_completed")).toLongLong() != 0)
        .bind(QStringLiteral("is_cancelled"), order.value(QStringLiteral("is_cancelled")).toLongLong() != 0)
        .bind(QStringLiteral("payment_status"), order.value(QStringLiteral("payment_status")))
        .bind(QStringLiteral("is_postponed"), order.value(QStringLiteral("is_postponed")).toLongLong() != 0)
        .bind(QStringLiteral("original_order_id"), links[0])
        .bind(QStringLiteral("postponed_from_order_id"), links[1])
        .bind(QStringLiteral("notes"), order.value(QStringLiteral("notes")))
        .bind(QStringLiteral("order_discount_percent"), orderFilled(discount) ? discount : QVariant(0.0))
        .bind(QStringLiteral("order_number"), order.value(QStringLiteral("order_number")))
        .bind(QStringLiteral("deleted_at"), orderUtc(order.value(QStringLiteral("deleted_at"))));
    pqxx::work tx(remote);
    upsert.exec(tx);
    tx.commit();
    return remoteId.toLongLong();
}

// Sends the orders one by one, oldest change first. An order that fails is logged and passed over,
// and stays unsent for the next push.
void PostgresOrderEventSyncService::_push(const ProgressCallback& onProgress)
{
    // Taken before the orders are read and stored as the watermark at the end: an edit made while
    // the push runs is stamped after it, so the next push still selects it.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    AppLogger::i(QStringLiteral("=== ORDER EVENT PUSH SYNC START ==="));
    const auto watermark = watermarks().last(WatermarkStore::Kind::push);
    auto& c = db().connection();
    // Orders changed after the last push are selected even when marked as sent; the upsert then
    // writes the same server row again. Without a watermark only the unsent ones are taken.
    const auto rows =
        watermark ? c.query("SELECT * FROM order_events WHERE is_pushed = 0 OR updated_at > ? ORDER BY updated_at ASC",
                            {sql::SqlValue(qint64(watermark->toSecsSinceEpoch()))})
                  : c.query("SELECT * FROM order_events WHERE is_pushed = 0 ORDER BY updated_at ASC");
    // Nothing to send, so the watermark moves on without a server connection being opened.
    if (rows.empty()) {
        AppLogger::i(QStringLiteral("No order events to push"));
        watermarks().update(WatermarkStore::Kind::push, start);
        return;
    }
    const int n = int(rows.size());
    AppLogger::i(QStringLiteral("Found %1 order events to push").arg(n));
    const auto remote = openTenantConnection();
    int done = 0;
    for (const auto& r : rows) {
        const SyncRow order = sync_sql::toSyncRow(r);
        const QString title = order.value(QStringLiteral("title")).toString();
        if (onProgress) onProgress(SyncOperation::push, done, n, title, QStringLiteral("Pushing order event: ") + title);
        // An order deleted before it was ever sent returns here without an id and is marked like
        // the others, so it is not picked up as unsent again.
        try {
            (void)_pushOrderEventToRemote(*remote, order);
            // Marked only when unchanged since read.
            push_mark::markIfUnchanged(c, QStringLiteral("order_events"), order);
            ++done;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // With the connection gone the remaining orders would fail too, so the push ends here
            // and the watermark stays. After any other error it still moves on, because the failed
            // order keeps is_pushed = 0 and is selected by that.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Failed to push order event %1").arg(order.value(QStringLiteral("id")).toString()),
                         error);
        }
        // Stands outside the try block, between two orders, so an exception from it ends the push
        // before the watermark is stored.
        SyncRun::checkpoint();
    }
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== ORDER EVENT PUSH SYNC END ==="));
    AppLogger::i(QStringLiteral("Processed %1 order events").arg(done));
}

// Sends one order over its own connection, also when called from remoteLink for a linked order.
// True means the row went up; false means it is already in flight, not found, or was deleted
// before being sent. Since is_pushed is left alone, an order still unsent gets its turn in _push
// as well.
bool PostgresOrderEventSyncService::pushSingleOrderEvent(qint64 localId)
{
    AppLogger::d(QStringLiteral("Pushing single order event: %1").arg(localId));
    if (inFlight_.contains(localId)) return false;
    const auto rows = db().connection().query("SELECT * FROM order_events WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Order event not found: %1").arg(localId));
        return false;
    }
    const auto remote = openTenantConnection();
    return _pushOrderEventToRemote(*remote, sync_sql::toSyncRow(rows.front())).has_value();
}

}  // namespace orvo

#include "moc_postgres_order_event_sync_service.cpp"
