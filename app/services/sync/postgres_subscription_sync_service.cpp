/*
 * Moves subscriptions both ways between the local `subscriptions` table and
 * `public.subscriptions`. A pull reads pages in (sync_xid, id) order and stores each row through
 * applyPulled, which first fetches a missing customer, product or student; the stored cursor stops
 * before the first row that has to come again. A push takes the rows with `is_pushed` = 0 through
 * pushRow, which gets the customer and product onto the server, reserves a server id, upserts and
 * then marks the row. The single-subscription calls use the same two row methods but leave the
 * pull cursor and push watermark alone. `fetchedThisRun_` and `pushedThisRun_` hold the parents
 * already tried, so many subscriptions naming one missing parent cost one attempt.
 */
#include "app/services/sync/postgres_subscription_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/remote/named_query.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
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

// A page shorter than this is taken as the last one: 2500 rows come as 1000, 1000 and 500, while
// exactly 2000 rows need a third, empty page to end the loop.
constexpr int kSubscriptionPage = 1000;

// applyPulled reads these columns by position, from r[0] (id) to r[17] (deleted_at), and _pull
// appends `sync_xid` as number 18. A column added or moved here shifts those indexes, so both
// methods must change with it.
const char* const kSubscriptionSelect =
    "SELECT id, customer_id::text, product_id::text, start_date, end_date, is_active, paused_at, cancelled_at, "
    "last_invoice_date, next_invoice_date, quantity, notes, recurring_price_id::text, student_id, "
    "session_limit_override, created_at, updated_at, deleted_at";

// EXCLUDED holds the values after the coalesce, so a null `is_active` becomes true and a null
// `quantity` becomes 1 on update as well as on insert. The other nulls overwrite what the server
// has. `created_at` is not sent at all, and a conflict sets `updated_at` by the server's clock.
const char* const kSubscriptionUpsert =
    "INSERT INTO public.subscriptions (id, customer_id, product_id, start_date, end_date, is_active, paused_at, "
    "cancelled_at, last_invoice_date, next_invoice_date, quantity, notes, recurring_price_id, student_id, "
    "session_limit_override, deleted_at)\n"
    "VALUES (@id, @customer_id, @product_id, @start_date, @end_date, coalesce(@is_active, true), @paused_at, "
    "@cancelled_at, @last_invoice_date, @next_invoice_date, coalesce(@quantity, 1), @notes, @recurring_price_id, "
    "@student_id, @session_limit_override, @deleted_at)\n"
    "ON CONFLICT (id) DO UPDATE SET customer_id = EXCLUDED.customer_id, product_id = EXCLUDED.product_id, "
    "start_date = EXCLUDED.start_date, end_date = EXCLUDED.end_date, is_active = EXCLUDED.is_active, "
    "paused_at = EXCLUDED.paused_at, cancelled_at = EXCLUDED.cancelled_at, "
    "last_invoice_date = EXCLUDED.last_invoice_date, next_invoice_date = EXCLUDED.next_invoice_date, "
    "quantity = EXCLUDED.quantity, notes = EXCLUDED.notes, recurring_price_id = EXCLUDED.recurring_price_id, "
    "student_id = EXCLUDED.student_id, session_limit_override = EXCLUDED.session_limit_override, "
    "deleted_at = EXCLUDED.deleted_at, updated_at = now()";

// Integer ids as cursor keys compare as text: padded so text order is number order.
QString subKey(qint64 id)
{
    // 19 digits hold the largest qint64. Unpadded, "10" would sort before "9"; padded, 9 ends in
    // ...09 and 10 in ...10, and a cast to bigint still gives back the plain number.
    return QStringLiteral("%1").arg(id, 19, 10, QLatin1Char('0'));
}

// Gives Unix seconds, the form in which the local table keeps its dates; a date that is null or
// cannot be parsed becomes SQL null.
sql::SqlValue subStamp(const pqxx::field& field)
{
    const auto date = sync_values::parseRemoteDate(sync_values::fromRemote(field));
    return date ? sql::SqlValue(qint64(date->toSecsSinceEpoch())) : sql::SqlValue();
}

sql::SqlValue subInteger(const pqxx::field& field)
{
    // Null stays null here and does not turn into 0, so callers can tell a missing limit or
    // student from a real number.
    return field.is_null() ? sql::SqlValue() : sql::SqlValue(qint64(field.as<long long>()));
}

// Turns a local date into UTC for the upsert. A missing date becomes a null value, which clears
// the server's column.
QVariant subUtc(const QVariant& local)
{
    const auto date = sync_values::localDate(local);
    return date ? QVariant(date->toUTC()) : QVariant();
}

}  // namespace

PostgresSubscriptionSyncService::PostgresSubscriptionSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("subscriptions"),
                             {QStringLiteral("Skipping subscription sync: no user logged in"),
                              QStringLiteral("Error in subscription sync"), QStringLiteral("Error in subscription sync")})
{
}

PostgresSubscriptionSyncService::~PostgresSubscriptionSyncService() = default;

CatalogueSyncServices& PostgresSubscriptionSyncService::catalogue()
{
    // Built on first use, because a run whose parents are all present needs none of these
    // services. Later calls reuse the same object.
    if (!catalogue_) catalogue_ = std::make_unique<CatalogueSyncServices>(db(), SyncClashResolver{});
    return *catalogue_;
}

// Finds the local id for a reference sent by the server, or nothing when the reference is null or
// unknown here. `table` is joined into the SQL text, so it must be a fixed name from the code and
// not data.
std::optional<QString> PostgresSubscriptionSyncService::_resolveLocalId(const char* table, const QVariant& remote)
{
    if (!remote.isValid() || remote.isNull()) return std::nullopt;
    auto& c = db().connection();
    const std::string t(table);
    bool isInteger = false;
    // The form of the value picks the column: "57" is looked up as `remote_id` = 57, while a UUID
    // does not parse as a number and is looked up as the local `id` itself.
    const qint64 number = remote.toString().trimmed().toLongLong(&isInteger);
    const auto found = isInteger
                           ? c.queryValue("SELECT id FROM " + t + " WHERE remote_id = ? LIMIT 1", {sql::SqlValue(number)})
                           : c.queryValue("SELECT id FROM " + t + " WHERE id = ? LIMIT 1", {remote.toString()});
    if (!found || found->isNull()) return std::nullopt;
    // Integer and text ids both leave as text, so callers handle one type.
    return found->type() == sql::SqlValue::Type::integer ? QString::number(found->integer()) : found->text();
}

// Stores one server row. True means the row is settled, either written or passed over for a newer
// local edit; false means it must come again, and _pull holds its cursor for it. `skipped` is a
// log text with %1 for the server id. Customer, product and student are fetched before the local
// transaction opens, so no network call runs inside it.
bool PostgresSubscriptionSyncService::applyPulled(const pqxx::row& r, const char* skipped)
{
    const qint64 remoteId = r[0].as<long long>();
    // Looks the parent up, fetches it once if it is missing, then looks again. A null reference is
    // not fetched.
    const auto resolve = [&](const char* table, const pqxx::field& field, BaseSyncService& service) {
        const QVariant value = sync_values::fromRemote(field);
        auto local = _resolveLocalId(table, value);
        const QString key = QString::fromLatin1(table) + QLatin1Char(':') + value.toString();
        if (!local && !value.isNull() && !fetchedThisRun_.contains(key)) {
            // Recorded before the call, so a fetch that throws also counts as the one attempt.
            // Later rows naming the same parent then fail on the lookup alone.
            fetchedThisRun_.insert(key);
            AppLogger::w(QStringLiteral("Subscription #%1 names %2 %3 not found locally - fetching from remote...")
                             .arg(remoteId)
                             .arg(QString::fromLatin1(table), value.toString()));
            (void)service.pullSingle(value);
            // The result of pullSingle is ignored; what counts is whether the parent can now be
            // found locally.
            local = _resolveLocalId(table, value);
        }
        return local;
    };
    const auto customer = resolve("contacts", r[1], catalogue().contacts());
    if (!customer) AppLogger::w(QStringLiteral("Customer with remote ID %1 not found locally").arg(r[1].c_str()));
    // Without a customer the row is skipped anyway, so the product is neither looked up nor
    // fetched.
    const auto product = customer ? resolve("products", r[2], catalogue().products()) : std::nullopt;
    if (customer && !product) AppLogger::w(QStringLiteral("Product with remote ID %1 not found locally").arg(r[2].c_str()));
    if (!customer || !product) {
        AppLogger::w(QString::fromLatin1(skipped).arg(remoteId));
        return false;
    }
    // Stored without its student, the row would count as sent, and its next
    // local edit would clear the student on the server too.
    if (!r[13].is_null() && studentFetch_ &&
        !db().connection().queryValue("SELECT id FROM students WHERE remote_id = ? LIMIT 1", {subInteger(r[13])})) {
        // Starts as true so that a fetch that throws leaves the row waiting: the student may well
        // exist. Only a clear "not on the server" from the hook lets the subscription be stored
        // without its student.
        bool onServer = true;
        try {
            onServer = studentFetch_(subInteger(r[13]).integer());
        } catch (const SyncRunEnded&) {
            // Passed on before the general handler, since it ends the whole run and is not a
            // failure of this one student.
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to fetch missing student from remote"), error);
        }
        if (onServer &&
            !db().connection().queryValue("SELECT id FROM students WHERE remote_id = ? LIMIT 1", {subInteger(r[13])})) {
            AppLogger::w(QStringLiteral("Subscription #%1 waits for its student %2").arg(remoteId).arg(r[13].c_str()));
            return false;
        }
    }
    auto& c = db().connection();
    const auto remoteUpdated = sync_values::parseRemoteDate(sync_values::fromRemote(r[16]));
    // The check for an unsent edit and the write share one transaction, so the decision is made on
    // the same row that gets overwritten.
    sql::Transaction transaction(c);
    const auto local = c.query("SELECT id, updated_at, is_pushed FROM subscriptions WHERE remote_id = ? LIMIT 1",
                               {sql::SqlValue(remoteId)});
    // A row with `is_pushed` = 1 has nothing unsent and takes the server's values without
    // comparing dates.
    if (!local.empty() && local.front().valueAt(2).integer() != 1) {
        const auto localUpdated = sync_values::localDate(sync_values::fromLocal(local.front().valueAt(1)));
        if (sync_values::unsentLocalEditWins(localUpdated, remoteUpdated)) {
            AppLogger::i(QStringLiteral("Kept local subscription #%1: local version is newer").arg(remoteId));
            // Counts as settled, so the cursor may pass this row. The local row keeps its unsent
            // state, and nothing has been written that needs a commit.
            return true;
        }
    }
    // Unlike the customer or product, a missing price does not hold the row back and is not
    // fetched: an insert stores null and an update keeps the price already here.
    const auto price = _resolveLocalId("recurring_prices", sync_values::fromRemote(r[12]));
    if (!price && !r[12].is_null())
        AppLogger::w(QStringLiteral("Recurring price with remote ID %1 not found locally").arg(r[12].c_str()));
    std::optional<sql::SqlValue> student;
    if (!r[13].is_null()) {
        student = c.queryValue("SELECT id FROM students WHERE remote_id = ? LIMIT 1", {subInteger(r[13])});
        if (!student) AppLogger::w(QStringLiteral("Student with remote ID %1 not found locally").arg(r[13].c_str()));
    }
    // These fourteen values stand in the order that the INSERT and the UPDATE share. Each branch
    // then appends its own: the insert price, override, created_at and server id, the update
    // price, override and local id. A null `is_active` is stored as true and a null `quantity` as
    // 1, the same defaults as in the upsert.
    sql::Args values{*customer,          *product,           subStamp(r[3]),  subStamp(r[4]),
                     sql::SqlValue(r[5].is_null() || r[5].as<bool>()),
                     subStamp(r[6]),     subStamp(r[7]),     subStamp(r[8]),  subStamp(r[9]),
                     r[10].is_null() ? sql::SqlValue(qint64(1)) : subInteger(r[10]),
                     r[11].is_null() ? sql::SqlValue() : sql::SqlValue(QString::fromUtf8(r[11].c_str())),
                     student ? *student : sql::SqlValue(),
                     subStamp(r[16]),    subStamp(r[17])};
    if (local.empty()) {
        values.push_back(price ? sql::SqlValue(*price) : sql::SqlValue());
        values.push_back(subInteger(r[14]));
        // A null creation date is replaced by the current time in the INSERT's coalesce.
        values.push_back(subStamp(r[15]));
        values.push_back(sql::SqlValue(remoteId));
        // Written with `is_pushed` = 1 because the values came from the server; otherwise the next
        // push would send them straight back.
        c.execute("INSERT INTO subscriptions (customer_id, product_id, start_date, end_date, is_active, paused_at, "
                  "cancelled_at, last_invoice_date, next_invoice_date, quantity, notes, student_id, updated_at, "
                  "deleted_at, recurring_price_id, session_limit_override, created_at, remote_id, is_pushed) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, coalesce(?, CAST(strftime('%s', 'now') AS "
                  "INTEGER)), ?, 1)",
                  values);
        AppLogger::i(QStringLiteral("Inserted subscription #%1").arg(remoteId));
    } else {
        // A price or override the server does not name leaves the local one.
        values.push_back(price ? sql::SqlValue(*price) : sql::SqlValue());
        values.push_back(subInteger(r[14]));
        // Fills the WHERE, so it has to be the last value.
        values.push_back(local.front().valueAt(0));
        c.execute("UPDATE subscriptions SET customer_id = ?, product_id = ?, start_date = ?, end_date = ?, "
                  "is_active = ?, paused_at = ?, cancelled_at = ?, last_invoice_date = ?, next_invoice_date = ?, "
                  "quantity = ?, notes = ?, student_id = ?, updated_at = ?, deleted_at = ?, "
                  "recurring_price_id = coalesce(?, recurring_price_id), "
                  "session_limit_override = coalesce(?, session_limit_override), is_pushed = 1 WHERE id = ?",
                  values);
        AppLogger::i(QStringLiteral("Updated subscription #%1").arg(remoteId));
    }
    // Committed before the caller moves its cursor. If the run stops in between, the row comes
    // again, is found by `remote_id` and is simply updated.
    transaction.commit();
    return true;
}

// Fetches one subscription by its server id. One that the server lacks, or that lacks its customer
// or product, only leaves a warning in the log.
void PostgresSubscriptionSyncService::syncSingleSubscriptionByRemoteId(qint64 remoteId)
{
    AppLogger::i(QStringLiteral("Syncing single subscription by remote_id: %1").arg(remoteId));
    const auto remote = openTenantConnection();
    pqxx::result rows;
    {
        // The read ends before applyPulled starts, as that may fetch parents and take a while; the
        // result stays usable after its transaction has closed.
        pqxx::work tx(*remote);
        rows = sync_sql::exec(tx, QString::fromLatin1(kSubscriptionSelect) +
                                      QStringLiteral(" FROM public.subscriptions WHERE id = $1 LIMIT 1"),
                              {std::to_string(remoteId)});
        tx.commit();
    }
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Subscription with remote_id %1 not found in PostgreSQL").arg(remoteId));
        return;
    }
    if (!applyPulled(rows[0], "Cannot sync subscription #%1: missing local customer or product")) return;
    AppLogger::i(QStringLiteral("Successfully synced subscription with remote_id %1").arg(remoteId));
}

// Sends the row whatever its `is_pushed` says. Errors reach the caller, but a row that could not
// go because of its customer or product shows only in the log.
void PostgresSubscriptionSyncService::pushSingleSubscription(qint64 localId)
{
    const auto rows = db().connection().query("SELECT * FROM subscriptions WHERE id = ?", {sql::SqlValue(localId)});
    if (rows.empty()) {
        AppLogger::w(QStringLiteral("Subscription not found: %1").arg(localId));
        return;
    }
    const auto remote = openTenantConnection();
    (void)pushRow(*remote, sync_sql::toSyncRow(rows.front()));
}

// Reads the changed rows page by page. Without a stored cursor there is no filter and the whole
// table comes.
void PostgresSubscriptionSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== SUBSCRIPTION PULL SYNC START ==="));
    std::optional<PullCursor> cursor = watermarks().pullCursor();
    const auto remote = openTenantConnection();
    // Has to run before the first page, whose query already filters and sorts by `sync_xid`.
    SyncConnection::ensureChangeMarks(*remote, QStringLiteral("public.subscriptions"));
    // Once true it stays true: the rest of the page is still applied, but the cursor no longer
    // moves and no further page is read.
    bool held = false;
    int done = 0;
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
            // Repeatable read gives the xmin, the count and the page one common snapshot. Under a
            // weaker level a commit between these queries could show in one and be missing from
            // another.
            pqxx::transaction<pqxx::isolation_level::repeatable_read, pqxx::readwrite_policy::read_only> tx(*remote);
            xmin = sync_sql::beginPages(tx);
            if (!runXmin) runXmin = xmin;
            // Each page uses the first page's value: if that was 500 and a later page reports 520,
            // 500 still applies.
            xmin = *runXmin;
            sync_sql::RemoteParams params;
            QString filter;
            // Three starting points: after the last row read in this run, after the exact row
            // where an earlier run stopped, or from a bare mark. The pair compares mark first,
            // then id, so after (700, 4) come (700, 5) and (701, 1).
            if (position) {
                filter = QStringLiteral("WHERE (sync_xid, id) > ($1::bigint, $2::bigint)\n");
                params = {std::to_string(position->first), std::to_string(position->second)};
            } else if (cursor && cursor->afterId) {
                filter = QStringLiteral("WHERE (sync_xid, id) > ($1::bigint, $2::bigint)\n");
                params = {std::to_string(cursor->mark), cursor->afterId->toStdString()};
            } else if (cursor) {
                // Inclusive, since a bare mark is an earlier run's xmin and rows with that very
                // mark may not have been visible then.
                filter = QStringLiteral("WHERE sync_xid >= $1::bigint\n");
                params = {std::to_string(cursor->mark)};
            }
            // Counted on the first page only; later filters would count just what is left and make
            // the progress total shrink.
            if (total == 0)
                total = int(sync_sql::exec(tx, QStringLiteral("SELECT count(*) FROM public.subscriptions ") + filter, params)[0][0]
                                .as<long long>());
            rows = sync_sql::exec(tx, QString::fromLatin1(kSubscriptionSelect) +
                                          QStringLiteral(", sync_xid FROM public.subscriptions\n") + filter +
                                          QStringLiteral("ORDER BY sync_xid, id LIMIT %1").arg(kSubscriptionPage),
                                  params);
        }
        // The read transaction is closed by now, so fetching parents for these rows does not keep
        // a server snapshot open.
        if (done == 0 && !rows.empty()) {
            AppLogger::i(QStringLiteral("Pulling %1 subscriptions from remote").arg(total));
            if (onProgress) onProgress(SyncOperation::pull, 0, total, std::nullopt, QStringLiteral("Starting pull operation..."));
        }
        // Stays empty when the page's first row is held, which leaves the stored cursor as it was.
        std::optional<PullCursor> reached;
        for (const auto& row : rows) {
            ++done;
            bool stored = false;
            try {
                stored = applyPulled(row, "Skipping subscription #%1: missing local customer or product");
            } catch (const SyncRunEnded&) {
                // Leaves before this page's cursor is stored, so its rows come again next time and
                // those already written are updated in place.
                throw;
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error processing subscription #%1").arg(row[0].c_str()), error);
            }
            // The cursor stops before the first row that must come again.
            held = held || !stored;
            // If rows 1 and 2 are stored, 3 fails and 4 is stored, the cursor stays after row 2;
            // the next run reads 3 and 4 again.
            if (!held) reached = PullCursor::after(row[18].as<long long>(), subKey(row[0].as<long long>()), xmin);
            if (onProgress && (done % 10 == 0 || done == total))
                onProgress(SyncOperation::pull, done, std::max(done, total),
                           QStringLiteral("Subscription #%1").arg(row[0].c_str()), QString());
        }
        // Everything visible has been read, so the next run can start from the xmin itself. Rows
        // marked at or above it may be read twice, which only rewrites the same values.
        if (!held && int(rows.size()) < kSubscriptionPage) reached = PullCursor{xmin, std::nullopt};
        // Saved page by page, so an interrupted run resumes after its last finished page.
        if (reached) watermarks().storePullCursor(*reached);
        if (!rows.empty()) position = {rows.back()[18].as<long long>(), rows.back()[0].as<long long>()};
        more = !held && int(rows.size()) == kSubscriptionPage;
        cursor = reached;
        // Placed after the cursor is saved, so a run that ends here keeps the page it has just
        // finished.
        SyncRun::checkpoint();
    }
    AppLogger::i(QStringLiteral("=== SUBSCRIPTION PULL COMPLETE ==="));
}

// Tells whether `id` is on the server, after at most one attempt per run to send it. Contacts are
// pushed singly, products by a full product sync and then singly, and other tables are only
// checked. The local id is used as it is, because these tables share their UUIDs with the server.
bool PostgresSubscriptionSyncService::ensureRemote(pqxx::connection& remote, const char* table, const QString& id)
{
    // Each look is a short transaction of its own, so none stays open on `remote` while another
    // service is pushing.
    const auto there = [&] {
        pqxx::work tx(remote);
        const bool found = !sync_sql::exec(tx, QStringLiteral("SELECT 1 FROM public.%1 WHERE id = $1::uuid").arg(
                                                   QString::fromLatin1(table)),
                                           {id.toStdString()})
                                .empty();
        tx.commit();
        return found;
    };
    if (there()) return true;
    const QString key = QString::fromLatin1(table) + QLatin1Char(':') + id;
    // Comes after the look above, so a parent that has arrived since the first attempt is still
    // found; only the sending is not repeated.
    if (pushedThisRun_.contains(key)) return false;
    pushedThisRun_.insert(key);
    if (qstrcmp(table, "contacts") == 0) {
        AppLogger::w(QStringLiteral("Subscription names customer %1 not synced to remote yet - pushing customer first...").arg(id));
        // A failed push is only logged; the look that follows decides.
        if (!catalogue().contacts().pushSingle(id)) AppLogger::e(QStringLiteral("Failed to push missing customer to remote"), id);
        return there();
    }
    // A recurring price missing from the server ends here, and pushRow then sends the subscription
    // without it.
    if (qstrcmp(table, "products") != 0) return false;
    // The product sync runs once a run; a product it did not carry (marked pushed, yet absent) goes alone.
    if (!pushedThisRun_.contains(QStringLiteral("sync:products"))) {
        // Set before the call, so a product sync that fails is not started again by the next
        // subscription. The "sync:" prefix keeps it apart from the "products:<id>" keys.
        pushedThisRun_.insert(QStringLiteral("sync:products"));
        AppLogger::w(QStringLiteral("Subscription names product %1 not synced to remote yet - triggering product sync first...")
                         .arg(id));
        try {
            catalogue().products().pullThenPush();
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // With the connection gone the checks below cannot work, so the error goes up. After
            // other failures the product still gets its single push.
            if (!remote.is_open()) throw;
            AppLogger::e(QStringLiteral("Failed to sync product"), error);
        }
        if (there()) return true;
    }
    if (!catalogue().products().pushSingle(id)) AppLogger::e(QStringLiteral("Failed to sync product"), id);
    return there();
}

// Gives the student's server id, pushing the student first if it has none. Null comes back when
// there is no student or it could not be sent; the subscription is sent even so, unlike with a
// missing customer. `subscription` serves only the log.
QVariant PostgresSubscriptionSyncService::remoteStudent(const QVariant& subscription, const QVariant& student)
{
    if (student.isNull()) return {};
    const auto find = [&]() -> QVariant {
        const auto s = db().connection().queryValue("SELECT remote_id FROM students WHERE id = ?", {sync_sql::localId(student)});
        return s && !s->isNull() ? QVariant(qlonglong(s->integer())) : QVariant();
    };
    QVariant found = find();
    if (!found.isNull()) return found;
    const QString key = QStringLiteral("students:") + student.toString();
    // Without a push hook, or after an earlier attempt in this run, there is nothing more to try.
    if (!studentPush_ || pushedThisRun_.contains(key)) {
        AppLogger::w(QStringLiteral("Student with local ID %1 has no remote ID").arg(student.toString()));
        return {};
    }
    pushedThisRun_.insert(key);
    AppLogger::w(QStringLiteral("Subscription #%1 has student ID %2 not synced to remote yet - pushing student first...")
                     .arg(subscription.toString(), student.toString()));
    try {
        studentPush_(student.toLongLong());
    } catch (const SyncRunEnded&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to push missing student to remote"), error);
        AppLogger::w(QStringLiteral("Subscription #%1: student %2 could not be pushed - continuing without student reference")
                         .arg(subscription.toString(), student.toString()));
        return {};
    }
    // The hook returns no id; its success shows only in the `remote_id` now stored on the student.
    found = find();
    if (found.isNull())
        AppLogger::w(QStringLiteral("Subscription #%1: student %2 still has no remote ID after push - continuing without "
                                    "student reference")
                         .arg(subscription.toString(), student.toString()));
    return found;
}

// Sends one local row. False means its customer or product is not on the server, and the row stays
// unsent for a later push. An exception likewise leaves before the row is marked.
bool PostgresSubscriptionSyncService::pushRow(pqxx::connection& remote, const SyncRow& row)
{
    auto& c = db().connection();
    const QVariant id = row.value(QStringLiteral("id"));
    const QString customer = row.value(QStringLiteral("customer_id")).toString();
    const QString product = row.value(QStringLiteral("product_id")).toString();
    if (!ensureRemote(remote, "contacts", customer)) {
        AppLogger::w(QStringLiteral("Skipping subscription #%1: customer %2 still has no remote ID after push")
                         .arg(id.toString(), customer));
        return false;
    }
    if (!ensureRemote(remote, "products", product)) {
        AppLogger::w(QStringLiteral("Skipping subscription #%1: product %2 still has no remote ID after sync")
                         .arg(id.toString(), product));
        return false;
    }
    QVariant price = row.value(QStringLiteral("recurring_price_id"));
    if (!price.isNull() && !ensureRemote(remote, "recurring_prices", price.toString())) {
        AppLogger::w(QStringLiteral("Recurring price with local ID %1 not found").arg(price.toString()));
        price = QVariant();
    }
    const QVariant student = remoteStudent(id, row.value(QStringLiteral("student_id")));
    QVariant remoteId = row.value(QStringLiteral("remote_id"));
    if (remoteId.isNull()) {
        // The server id is kept here before sending: a re-send after a lost reply writes the same row.
        pqxx::work tx(remote);
        // A sequence value is not handed out again even after a rollback, so a run that stops here
        // leaves at most an unused number.
        remoteId = qlonglong(sync_sql::exec(tx, QStringLiteral("SELECT nextval(pg_get_serial_sequence('public.subscriptions', "
                                                               "'id'))"))[0][0]
                                 .as<long long>());
        tx.commit();
        // Say 812 was reserved and the insert arrived but its reply was lost: the next push finds
        // 812 here, meets the conflict on `id` and updates that row, where a fresh id would create
        // a second subscription.
        c.execute("UPDATE subscriptions SET remote_id = ? WHERE id = ?",
                  {sql::SqlValue(remoteId.toLongLong()), sync_sql::localId(id)});
    }
    {
        pqxx::work tx(remote);
        NamedQuery upsert{QString::fromLatin1(kSubscriptionUpsert)};
        // A null `is_active` is passed as null so that the SQL default applies; otherwise the
        // local 0 or 1 becomes a real boolean for the server's column.
        upsert.bind(QStringLiteral("id"), remoteId)
            .bind(QStringLiteral("customer_id"), customer)
            .bind(QStringLiteral("product_id"), product)
            .bind(QStringLiteral("is_active"), row.value(QStringLiteral("is_active")).isNull()
                                                   ? QVariant()
                                                   : QVariant(row.value(QStringLiteral("is_active")).toLongLong() != 0))
            .bind(QStringLiteral("recurring_price_id"), price)
            .bind(QStringLiteral("student_id"), student);
        for (const char* column : {"quantity", "notes", "session_limit_override"})
            upsert.bind(QString::fromLatin1(column), row.value(QString::fromLatin1(column)));
        for (const char* column : {"start_date", "end_date", "paused_at", "cancelled_at", "last_invoice_date",
                                   "next_invoice_date", "deleted_at"})
            upsert.bind(QString::fromLatin1(column), subUtc(row.value(QString::fromLatin1(column))));
        upsert.exec(tx);
        // The server commits before the local row is marked. The other way round, a failed commit
        // would leave the row marked as sent though it never arrived.
        tx.commit();
    }
    // Marked only when unchanged since read.
    push_mark::markIfUnchanged(c, QStringLiteral("subscriptions"), row);
    AppLogger::i(QStringLiteral("Pushed subscription #%1 as remote %2").arg(id.toString(), remoteId.toString()));
    return true;
}

// Sends the waiting rows one by one, oldest id first, each in its own server transaction, so one
// refused row does not undo the others.
void PostgresSubscriptionSyncService::_push(const ProgressCallback& onProgress)
{
    AppLogger::i(QStringLiteral("=== SUBSCRIPTION PUSH SYNC START ==="));
    // Taken before the rows are read, so the watermark does not claim edits made while the push is
    // running.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    std::vector<SyncRow> rows;
    for (const auto& r : db().connection().query("SELECT * FROM subscriptions WHERE is_pushed = 0 ORDER BY id"))
        rows.push_back(sync_sql::toSyncRow(r));
    AppLogger::i(QStringLiteral("Found %1 subscriptions to push").arg(rows.size()));
    // Nothing to send: no connection is opened and the push watermark keeps its old value.
    if (rows.empty()) return;
    const int n = int(rows.size());
    if (onProgress) onProgress(SyncOperation::push, 0, n, std::nullopt, QStringLiteral("Starting push operation..."));
    const auto remote = openTenantConnection();
    int done = 0;
    for (const SyncRow& row : rows) {
        ++done;
        try {
            (void)pushRow(*remote, row);
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            // On a closed connection each remaining row would fail the same way, so the push
            // stops; any other error costs only this row, which stays unsent.
            if (!remote->is_open()) throw;
            AppLogger::e(QStringLiteral("Error pushing subscription #%1").arg(row.value(QStringLiteral("id")).toString()),
                         error);
        }
        // Counts rows handled, including those skipped or failed, so the progress reaches `n` in
        // any case.
        if (onProgress) onProgress(SyncOperation::push, done, n, QStringLiteral("Subscription #%1").arg(row.value(QStringLiteral("id")).toString()), QString());
        SyncRun::checkpoint();
    }
    // Moves even when some rows failed. They are not lost, since the next push selects by
    // `is_pushed` and not by this time.
    watermarks().update(WatermarkStore::Kind::push, start);
    AppLogger::i(QStringLiteral("=== SUBSCRIPTION PUSH COMPLETE ==="));
}

}  // namespace orvo

#include "moc_postgres_subscription_sync_service.cpp"
