/*
 * Reads and writes the price plans of products in `recurring_prices`. Each full row becomes a
 * RecurringPrice through planFromRow. The public reads log a failure and answer with an empty
 * result, so an empty answer can mean a failed read as well as no plans. Adding and updating
 * normalise the unit, check the values and ask findPlan for a live plan with the same values
 * before they write. deleteRecurringPrice only marks its row, so adding the same plan again brings
 * the old row back under its old id.
 */
#include "app/features/recurring/services/recurring_price_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/date_time.h"
#include "base/sqlite/result_row.h"
#include "app/features/recurring/services/recurrence_period.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <stdexcept>

namespace orvo {

namespace {

// SQLite can hold a value of another type than its column declares, so an integer is accepted as
// text: 42 reads as "42". Null and the remaining types read as empty text.
QString planText(const sql::SqlValue& v)
{
    if (v.isNull()) return {};
    if (v.type() == sql::SqlValue::Type::integer) return QString::number(v.integer());
    return v.type() == sql::SqlValue::Type::text ? v.text() : QString();
}

// A real is cut toward zero, so 3.9 reads as 3. Text and null give none, and the caller decides
// what that means: 0 for a period, unlimited for a session limit.
std::optional<qint64> planInteger(const sql::SqlValue& v)
{
    if (v.type() == sql::SqlValue::Type::integer) return v.integer();
    if (v.type() == sql::SqlValue::Type::real) return qint64(v.real());
    return std::nullopt;
}

// A whole price such as 50 may be stored as an integer, so both number types are accepted;
// anything else reads as 0.0.
double planReal(const sql::SqlValue& v)
{
    if (v.type() == sql::SqlValue::Type::real) return v.real();
    if (v.type() == sql::SqlValue::Type::integer) return double(v.integer());
    return 0.0;
}

// A stored unit outside the four throws, failing the whole read.
RecurringPrice planFromRow(const sql::ResultRow& row)
{
    RecurringPrice p;
    p.id = planText(row.value(QStringLiteral("id")));
    p.periodValue = planInteger(row.value(QStringLiteral("period_value"))).value_or(0);
    p.periodUnit = RecurrencePeriod::normalizeUnit(planText(row.value(QStringLiteral("period_unit"))));
    p.priceList = planText(row.value(QStringLiteral("price_list")));
    p.price = planReal(row.value(QStringLiteral("price")));
    // The flag must come out as 1: null, text, 0 and 2 all read as inactive.
    p.isActive = planInteger(row.value(QStringLiteral("is_active"))).value_or(0) == 1;
    const auto notes = row.value(QStringLiteral("notes"));
    // Null notes stay none, which keeps them apart from notes that are an empty text.
    if (!notes.isNull()) p.notes = planText(notes);
    // No default is filled in here, because none means unlimited and a number would cap the
    // sessions.
    p.sessionLimit = planInteger(row.value(QStringLiteral("session_limit")));
    // The column holds whole seconds since the epoch; without a number updatedAt stays an invalid
    // QDateTime.
    if (const auto updated = planInteger(row.value(QStringLiteral("updated_at"))))
        p.updatedAt = QDateTime::fromSecsSinceEpoch(*updated);
    return p;
}

// The value rules that adding and updating share. A missing session limit passes, as it stands for
// unlimited.
void checkPlan(qint64 periodValue, const QString& unit, const std::optional<qint64>& sessionLimit)
{
    // An unknown unit throws inside isValidPeriod with its own message. This message is for a
    // value such as 0 or 1000, which is refused before the unit is looked at.
    if (!RecurrencePeriod::isValidPeriod(periodValue, unit))
        throw std::invalid_argument(QStringLiteral("Invalid period: value=%1, unit=%2. Value must be 1-999 and unit "
                                                   "must be days, weeks, months, or years.")
                                        .arg(periodValue)
                                        .arg(unit)
                                        .toStdString());
    if (sessionLimit && *sessionLimit < 1)
        throw std::invalid_argument("Session limit must be greater than 0. Use null for unlimited sessions.");
}

void requestPlanSync(const QString& what, const QString& id)
{
}

// Gives one value or none, to match findPlan's SQL, which has a placeholder for the limit only
// when there is one.
sql::Args limitArgs(const std::optional<qint64>& sessionLimit)
{
    if (sessionLimit) return {*sessionLimit};
    return {};
}

}  // namespace

QString RecurringPriceService::duplicateMessage(qint64 periodValue, const QString& unit, const QString& priceList,
                                                const std::optional<qint64>& sessionLimit)
{
    const QString limit = sessionLimit ? QStringLiteral("%1 sessions").arg(*sessionLimit)
                                       : QStringLiteral("unlimited sessions");
    // The three texts go in through a single arg call. Chained calls would read a price list named
    // "%4" as a placeholder and put the session limit there.
    return QStringLiteral("A recurring price for this product with the same period (%1 %2), price list (%3), and "
                          "session limit (%4) already exists.")
        .arg(periodValue)
        .arg(unit, priceList, limit);
}

// Lets exceptions through, so that each public caller logs them in its own words. Deleted plans
// are left out either way; activeOnly also drops the inactive ones.
std::vector<RecurringPrice> RecurringPriceService::readPlans(const QString& productId, bool activeOnly) const
{
    std::vector<RecurringPrice> plans;
    // Sorted by the number before the unit, so 1 months comes before 2 days. Only fixed text is
    // joined into the statement; the product id is bound.
    const std::string sql = std::string("SELECT * FROM recurring_prices WHERE product_id = ? AND deleted_at IS NULL") +
                            (activeOnly ? " AND is_active = 1" : "") +
                            " ORDER BY period_value, period_unit, price_list";
    for (const auto& row : db_.connection().query(sql, {productId})) plans.push_back(planFromRow(row));
    return plans;
}

std::vector<RecurringPrice> RecurringPriceService::getRecurringPricesForProduct(const QString& productId) const
{
    if (productId.isEmpty()) {
        AppLogger::i(QStringLiteral("Skipping recurring prices load for unsaved product (empty id)"));
        return {};
    }
    try {
        AppLogger::i(QStringLiteral("Loading recurring prices for productId: ") + productId);
        // Only active plans are asked for here, while getPricesForProduct returns the inactive
        // ones too.
        auto plans = readPlans(productId, true);
        AppLogger::i(QStringLiteral("Found %1 recurring prices for productId: %2").arg(plans.size()).arg(productId));
        return plans;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting recurring prices for product"), error);
        return {};
    }
}

// Gives the same plans as getRecurringPricesForProduct, but for many products in one query. A
// product without a live, active plan has no key in the result, so a missing key has to be
// expected.
QHash<QString, std::vector<RecurringPrice>> RecurringPriceService::getRecurringPricesForProducts(
    const QStringList& productIds) const
{
    QHash<QString, std::vector<RecurringPrice>> plans;
    if (productIds.isEmpty()) return plans;
    try {
        // json_each unpacks the array inside SQLite, so a long list takes one bound parameter and
        // does not run into the limit on their number.
        const QString list =
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(productIds)).toJson(QJsonDocument::Compact));
        for (const auto& row : db_.connection().query(
                 "SELECT * FROM recurring_prices WHERE product_id IN (SELECT value FROM json_each(?)) AND "
                 "deleted_at IS NULL AND is_active = 1 ORDER BY product_id, period_value, period_unit, price_list",
                 {list})) {
            // push_back keeps the order of the rows, so each product's plans are sorted as in
            // readPlans.
            plans[planText(row.value(QStringLiteral("product_id")))].push_back(planFromRow(row));
        }
        return plans;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error batch loading recurring prices of products"), error);
        // Plans read before the failure are dropped too: the answer is complete or empty.
        return {};
    }
}

std::vector<RecurringPrice> RecurringPriceService::getPricesForProduct(const QString& productId) const
{
    try {
        return readPlans(productId, false);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all prices for product"), error);
        return {};
    }
}

QStringList RecurringPriceService::getPriceListsForProduct(const QString& productId) const
{
    try {
        QStringList names;
        // Plans of one product can share a price list: a monthly and a yearly plan in the same
        // list give its name once.
        for (const auto& row : db_.connection().query("SELECT DISTINCT price_list FROM recurring_prices WHERE "
                                                      "product_id = ? AND is_active = 1 ORDER BY price_list",
                                                      {productId}))
            names << planText(row.value(QStringLiteral("price_list")));
        return names;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting price lists for product"), error);
        return {};
    }
}

// The query goes by id alone, so a deleted or inactive plan is found too. RecurringPrice has no
// field for the deletion mark, but deleteRecurringPrice also clears is_active, so a plan deleted
// that way shows as inactive.
std::optional<RecurringPrice> RecurringPriceService::getRecurringPriceById(const QString& id) const
{
    try {
        const auto rows = db_.connection().query("SELECT * FROM recurring_prices WHERE id = ?", {id});
        if (rows.empty()) return std::nullopt;
        return planFromRow(rows.front());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting recurring price by ID"), error);
        return std::nullopt;
    }
}

// A product drops out once its last live, active plan is gone. The ids come in no promised order;
// RecurringPageLoader only tests whether a product is among them.
QStringList RecurringPriceService::getProductIdsWithRecurringPrices() const
{
    try {
        QStringList ids;
        for (const auto& row : db_.connection().query("SELECT DISTINCT product_id FROM recurring_prices WHERE "
                                                      "is_active = 1 AND deleted_at IS NULL"))
            ids << planText(row.value(QStringLiteral("product_id")));
        AppLogger::i(QStringLiteral("Found %1 products with recurring prices").arg(ids.size()));
        return ids;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting product IDs with recurring prices"), error);
        return {};
    }
}

// Deleted and inactive plans are included, as in getRecurringPriceById. An id without a row is
// missing from the result, and an id given twice yields one entry.
QHash<QString, RecurringPrice> RecurringPriceService::getRecurringPricesByIds(const QStringList& ids) const
{
    QHash<QString, RecurringPrice> plans;
    if (ids.isEmpty()) return plans;
    try {
        // One statement whatever the number of ids: they travel as a JSON array.
        const QString list =
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
        for (const auto& row : db_.connection().query(
                 "SELECT * FROM recurring_prices WHERE id IN (SELECT value FROM json_each(?))", {list})) {
            RecurringPrice plan = planFromRow(row);
            plans.insert(plan.id, plan);
        }
        return plans;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error batch loading recurring prices by IDs"), error);
        return {};
    }
}

// Throws again after logging, unlike deleteRecurringPrice, which answers false; a caller has to
// expect the exception and can stop its own work on it.
void RecurringPriceService::softDeletePricesByProductId(const QString& productId)
{
    AppLogger::i(QStringLiteral("Soft-deleting recurring prices for product: ") + productId);
    int count = 0;
    try {
        // The clock is read once, so both times bound to the statement are equal.
        const sql::DateTime now = sql::DateTime::currentDateTime();
        count = db_.connection().execute(kSoftDeleteByProductSql, {now, now, productId});
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error soft-deleting recurring prices for product ") + productId, error);
        throw;
    }
    AppLogger::i(QStringLiteral("Soft-deleted %1 recurring prices for product %2").arg(count).arg(productId));
}

// Looks for a plan with the same product, period, unit, price list and session limit, either among
// live rows or among deleted ones. `except` leaves out one id, so that an update does not find the
// very plan it changes. The unit must already be normalised, because it is compared with the
// stored text.
std::optional<QString> RecurringPriceService::findPlan(const QString& productId, qint64 periodValue,
                                                       const QString& unit, const QString& priceList,
                                                       const std::optional<qint64>& sessionLimit, bool deleted,
                                                       const QString& except) const
{
    sql::Args args{productId, periodValue, unit, priceList, except};
    // The limit's placeholder stands last in the SQL, so its value must follow the five fixed
    // ones.
    for (const auto& a : limitArgs(sessionLimit)) args.push_back(a);
    // In SQL a comparison with NULL is not true even for a NULL column, so an unlimited plan needs
    // the IS NULL form. A plan of 10 sessions and an unlimited one therefore count as different
    // plans.
    const std::string sql = std::string("SELECT id FROM recurring_prices WHERE product_id = ? AND period_value = ? "
                                        "AND period_unit = ? AND price_list = ? AND id <> ? AND deleted_at IS ") +
                            (deleted ? "NOT NULL" : "NULL") +
                            (sessionLimit ? " AND session_limit = ?" : " AND session_limit IS NULL") + " LIMIT 1";
    const auto rows = db_.connection().query(sql, args);
    if (rows.empty()) return std::nullopt;
    return planText(rows.front().value(QStringLiteral("id")));
}

// Returns the id of the row that now holds the plan, whether new or brought back. A live plan with
// the same values raises UniqueConstraintException; price and notes play no part in that
// comparison.
QString RecurringPriceService::addRecurringPrice(const QString& productId, qint64 periodValue,
                                                 const QString& periodUnit, const QString& priceList, double price,
                                                 const std::optional<QString>& notes,
                                                 const std::optional<qint64>& sessionLimit)
{
    // Stands outside the try, so an unknown unit reaches the caller without a log entry from here.
    const QString unit = RecurrencePeriod::normalizeUnit(periodUnit);
    try {
        checkPlan(periodValue, unit, sessionLimit);
        // Live plans are looked at before deleted ones; bringing back a deleted copy beside a live
        // one would give the product the same plan twice.
        if (findPlan(productId, periodValue, unit, priceList, sessionLimit, false))
            throw UniqueConstraintException(duplicateMessage(periodValue, unit, priceList, sessionLimit));
        const sql::DateTime now = sql::DateTime::currentDateTime();
        if (const auto deleted = findPlan(productId, periodValue, unit, priceList, sessionLimit, true)) {
            // Example: a plan deleted with the note "old" and added again at 60 without notes gets
            // the price 60 and keeps "old". The session limit already matches, since findPlan
            // compared it.
            db_.connection().execute(
                "UPDATE recurring_prices SET price = ?, is_active = 1, deleted_at = NULL, notes = COALESCE(?, notes), "
                "session_limit = COALESCE(?, session_limit), updated_at = ?, is_pushed = 0 WHERE id = ?",
                {price, sql::SqlValue(notes), sql::SqlValue(sessionLimit), now, *deleted});
            AppLogger::i(QStringLiteral("Restored previously deleted recurring price entry ID: ") + *deleted);
            requestPlanSync(QStringLiteral("restored recurring price"), *deleted);
            return *deleted;
        }
        // The id is made here and not by the database, so it is known before the insert and can be
        // returned after it.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        db_.connection().execute(
            "INSERT INTO recurring_prices (id, product_id, period_value, period_unit, price_list, price, is_active, "
            "notes, session_limit, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)",
            {id, productId, periodValue, unit, priceList, price, sql::SqlValue(notes),
             sql::SqlValue(sessionLimit), now, now});
        AppLogger::i(QStringLiteral("Added new recurring price entry ID: ") + id);
        requestPlanSync(QStringLiteral("new recurring price"), id);
        return id;
    } catch (const UniqueConstraintException& error) {
        AppLogger::e(QStringLiteral("Error adding recurring price"), error);
        throw;
    } catch (const std::exception& error) {
        // SQLite uses this text when a unique index refuses a row. It is turned into the same
        // exception as the check above, so the caller handles a repeated plan in one way.
        if (QString::fromUtf8(error.what()).contains(QLatin1String("UNIQUE constraint failed"))) {
            AppLogger::e(QStringLiteral("Unique constraint violation when adding recurring price"), error);
            throw UniqueConstraintException(duplicateMessage(periodValue, unit, priceList, sessionLimit));
        }
        AppLogger::e(QStringLiteral("Error adding recurring price"), error);
        throw;
    }
}

// Every std::exception ends as false, be it a wrong unit, a repeated plan or a database error, and
// the reason goes only to the log. addRecurringPrice throws in the same cases.
bool RecurringPriceService::updateRecurringPrice(const QString& id, const std::optional<qint64>& periodValue,
                                                 const QString& periodUnit, const QString& priceList, double price,
                                                 const std::optional<QString>& notes,
                                                 const std::optional<qint64>& sessionLimit)
{
    try {
        const QString unit = RecurrencePeriod::normalizeUnit(periodUnit);
        // A missing period is checked as 1, which is in range, so only the unit and the session
        // limit are really tested.
        checkPlan(periodValue.value_or(1), unit, sessionLimit);
        // The product is not passed in and the period may be missing, so both are read from the
        // row for the duplicate check.
        const auto rows =
            db_.connection().query("SELECT product_id, period_value FROM recurring_prices WHERE id = ?", {id});
        if (!rows.empty()) {
            // The period the plan will have after the update: turning a stored 3 months into weeks
            // without giving a period is checked as 3 weeks.
            const qint64 value =
                periodValue.value_or(planInteger(rows.front().value(QStringLiteral("period_value"))).value_or(0));
            // The add refuses a second live plan with these values; so does the update.
            if (findPlan(planText(rows.front().value(QStringLiteral("product_id"))), value, unit, priceList,
                         sessionLimit, false, id))
                throw std::invalid_argument(duplicateMessage(value, unit, priceList, sessionLimit).toStdString());
        }
        // Only the period falls back to its stored value. Notes and session limit are written as
        // given, so passing none clears the notes and makes the plan unlimited.
        db_.connection().execute(
            "UPDATE recurring_prices SET period_value = COALESCE(?, period_value), period_unit = ?, price_list = ?, "
            "price = ?, notes = ?, session_limit = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
            {sql::SqlValue(periodValue), unit, priceList, price,
             sql::SqlValue(notes),
             sql::SqlValue(sessionLimit), sql::DateTime::currentDateTime(), id});
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating recurring price"), error);
        return false;
    }
    AppLogger::i(QStringLiteral("Updated recurring price entry ID: ") + id);
    requestPlanSync(QStringLiteral("updated recurring price"), id);
    return true;
}

// The row stays in the table, so whoever still holds the id can read the plan through
// getRecurringPriceById or getRecurringPricesByIds.
bool RecurringPriceService::deleteRecurringPrice(const QString& id)
{
    try {
        const sql::DateTime now = sql::DateTime::currentDateTime();
        // Both marks matter: is_active = 0 hides the plan from reads that test only that flag, and
        // deleted_at lets addRecurringPrice find it again as a plan to bring back.
        db_.connection().execute(
            "UPDATE recurring_prices SET is_active = 0, deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
            {now, now, id});
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting recurring price"), error);
        return false;
    }
    AppLogger::i(QStringLiteral("Deleted recurring price entry ID: ") + id);
    requestPlanSync(QStringLiteral("deleted recurring price"), id);
    return true;
}

}  // namespace orvo
