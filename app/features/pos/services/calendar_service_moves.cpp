// CalendarService: moving, rescheduling and annotating scheduled orders.
#include "app/features/pos/services/calendar_service.h"

#include "app/data/app_database.h"
#include "app/data/queries/planning_queries.h"
#include "app/models/business_rule_error.h"
#include "base/sqlite/transaction.h"
#include "app/features/pos/models/json_fields.h"
#include "app/features/pos/services/order_event_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvo {

namespace {

// Keys inside the stored details object. Rows already written carry these names, so renaming one
// would leave their description or history unread.
const QString kMoveDescription = QStringLiteral("description");
const QString kMoveCustomer = QStringLiteral("customer");
const QString kMoveHistory = QStringLiteral("postponementHistory");

// Adds to the old text without replacing it, so "Cake" becomes "Cake - Postponed to 2025-03-05
// 14:30:00.000" and a second move adds another suffix after the first.
QString appendPostponed(const QString& description, const QDateTime& when)
{
    return description + QStringLiteral(" - Postponed to ") + CalendarService::plainDateTime(when);
}

}  // namespace

QString CalendarService::plainDateTime(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Qt has no format letter T, so it comes through as itself; a lower-case t would print the time
// zone instead.
QString CalendarService::isoDateTime(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString CalendarService::detailsJson(const QJsonObject& details)
{
    return OrderEventJson::text(details);
}

// Takes the columns by value and overwrites any updatedAt or isPushed the caller set. It opens no
// transaction itself; the methods in this file that call it directly already hold one around their
// read and this write.
void CalendarService::writeRow(qint64 id, db::OrderEventsCompanion columns)
{
    columns.updatedAt = sql::DateTime::currentDateTime();
    columns.isPushed = false;
    PlanningQueries(db_).updateOrderEvent(id, columns);
}

// Reads, checks and writes the row inside one transaction, so the state that was checked is the
// state that gets replaced. The calendar date alone picks the path: 14:30 to 18:00 on one day
// edits the row, while 23:30 to 00:15 the next morning ends it and adds a follow-up.
QString CalendarService::postponeOrderEvent(qint64 id, const QDateTime& when)
{
    sql::Transaction tx(db_.connection());
    const db::OrderEvent row = requireRow(id);
    // A page read before the order was completed (here or by a sync) must not
    // bring it back as pending: it would be sold twice.
    if (row.isCancelled) throw BusinessRuleError(QStringLiteral("This order was cancelled and cannot be postponed"));
    if (row.isCompleted) throw BusinessRuleError(QStringLiteral("This order was already completed and cannot be postponed"));
    Details details = readDetails(row.details);
    // QJsonValue() is JSON null: an object without the customer key gets it explicitly, and a
    // customer already stored is kept. This happens before the paths part, so both inherit it.
    if (!details.object.contains(kMoveCustomer)) details.object.insert(kMoveCustomer, QJsonValue());
    // A missing history, or one that is not an array, reads as an empty array, so the first move
    // needs no special case.
    QJsonArray history = details.object.value(kMoveHistory).toArray();
    const QDateTime from = row.eventDateTime.toQDateTime();
    const QDateTime now = QDateTime::currentDateTime();

    if (from.date() == when.date()) {
        QJsonObject entry;
        entry.insert(QStringLiteral("fromDateTime"), isoDateTime(from));
        entry.insert(QStringLiteral("toDateTime"), isoDateTime(when));
        entry.insert(QStringLiteral("postponedAt"), isoDateTime(now));
        history.append(entry);
        // An empty description gets a sentence of its own; appending would leave it starting with
        // " - ".
        details.object.insert(kMoveDescription, details.description.isEmpty()
                                                    ? QStringLiteral("Order postponed to ") + plainDateTime(when)
                                                    : appendPostponed(details.description, when));
        details.object.insert(kMoveHistory, history);
        db::OrderEventsCompanion columns;
        columns.eventDateTime = sql::DateTime::fromQDateTime(when);
        columns.details = std::optional<QString>(detailsJson(details.object));
        // In this method true marks a row ended by a move to another day. A row moved within its
        // day goes on as the same order, so it is written as false.
        columns.isPostponed = false;
        writeRow(id, columns);
        tx.commit();
        return QString::number(id);
    }

    // Row 42 moved at epoch millisecond 1741185000000 gives "42_POSTPONED_1741185000000". The same
    // text is stored on the ended row and returned to the caller.
    const QString marker = QStringLiteral("%1_POSTPONED_%2").arg(id).arg(now.toMSecsSinceEpoch());
    const QString stamp = historyTimestamp(now);
    // A separate copy: the old and the new row each put their own line in front of the same
    // original description, so neither shows the other's line.
    QJsonObject oldDetails = details.object;
    oldDetails.insert(kMoveDescription, QStringLiteral("[%1] Rescheduled\n").arg(stamp) + details.description);
    oldDetails.insert(kMoveHistory, history);
    db::OrderEventsCompanion ended;
    ended.details = std::optional<QString>(detailsJson(oldDetails));
    // Completed takes the old row out of the pending orders; postponed together with the marker
    // tells it apart from an order that was really completed.
    ended.isCompleted = true;
    ended.isPostponed = true;
    ended.postponedFromOrderId = std::optional<QString>(marker);
    writeRow(id, ended);

    QJsonObject newDetails = details.object;
    newDetails.insert(kMoveDescription,
                      QStringLiteral("[%1] Rescheduled from order #%2\n").arg(stamp).arg(id) + details.description);
    newDetails.insert(kMoveHistory, history);
    // Total and items are copied as stored, without parsing or a new currency conversion, so the
    // move cannot change what the order costs.
    auto follow = db::OrderEventsCompanion::insert(row.title + QStringLiteral(" (Postponed)"),
                                                   sql::DateTime::fromQDateTime(when), row.total, row.items);
    follow.customerName = row.customerName;
    follow.customerId = row.customerId;
    follow.details = std::optional<QString>(detailsJson(newDetails));
    follow.paymentStatus = row.paymentStatus;
    // The number is carried over, which is why the row goes in through PlanningQueries and not
    // through this class's addOrderEvent, which would draw the day's next number.
    follow.orderNumber = row.orderNumber;
    follow.notes = row.notes;
    follow.orderDiscountPercent = row.orderDiscountPercent;
    // The link followUpOf searches by. It names the row moved just now, not the first of a chain.
    follow.originalOrderId = std::optional<QString>(QString::number(id));
    const sql::DateTime created = sql::DateTime::fromQDateTime(now);
    follow.createdAt = created;
    follow.updatedAt = created;
    follow.isPushed = false;
    PlanningQueries(db_).addOrderEvent(follow);
    // The old row ends only together with its follow-up.
    tx.commit();
    return marker;
}

std::optional<qint64> CalendarService::followUpOf(qint64 movedId) const
{
    // The id is bound as text because original_order_id is stored as text. One step is followed:
    // if 42 moved to 57 and 57 to 80, asking for 42 gives 57. Should several rows match, the
    // highest id wins.
    const auto value = db_.connection().queryValue(
        "SELECT id FROM order_events WHERE original_order_id = ? AND deleted_at IS NULL ORDER BY id DESC LIMIT 1",
        {QString::number(movedId)});
    if (!value || value->isNull()) return std::nullopt;
    return value->integer();
}

// Even a new day stays in the same row here: no follow-up is created, and these callbacks add no
// entry to the postponement history.
void CalendarService::updateOrderEventDateTime(qint64 id, const QDateTime& when)
{
    rewrite(
        id, [&](const QString& old) { return appendPostponed(old, when); },
        [&](db::OrderEventsCompanion& c) { c.eventDateTime = sql::DateTime::fromQDateTime(when); });
}

void CalendarService::updateOrderNotes(qint64 id, const std::optional<QString>& notes)
{
    sql::Transaction tx(db_.connection());
    (void)requireRow(id);
    db::OrderEventsCompanion columns;
    // A note of spaces counts as none and is stored as null; any other text is stored untrimmed.
    const bool blank = !notes || notes->trimmed().isEmpty();
    columns.notes = blank ? std::nullopt : std::optional<QString>(*notes);
    writeRow(id, columns);
    tx.commit();
}

void CalendarService::updateItemNotes(qint64 id, int index, const std::optional<QString>& notes)
{
    sql::Transaction tx(db_.connection());
    const db::OrderEvent row = requireRow(id);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(row.items.toUtf8(), &error);
    // Thrown before anything is written, so an unreadable items text stays in the row as it was.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        throw JsonTypeError(QStringLiteral("items must be a list"));
    }
    QJsonArray items = doc.array();
    // With three items, -1 and 3 both skip the edit, as does an entry that is not a JSON object.
    if (index >= 0 && index < items.size() && items.at(index).isObject()) {
        // toObject gives a copy, as it does for cartLine below. Each changed copy has to be put
        // back, cartLine into the item and the item into the array, or the note would be lost.
        QJsonObject item = items.at(index).toObject();
        const bool blank = !notes || notes->trimmed().isEmpty();
        item.insert(QStringLiteral("notes"), blank ? QJsonValue() : QJsonValue(*notes));
        // The till's own copy of the line carries the note too.
        if (item.value(QStringLiteral("cartLine")).isObject()) {
            QJsonObject cartLine = item.value(QStringLiteral("cartLine")).toObject();
            cartLine.insert(QStringLiteral("notes"), blank ? QJsonValue() : QJsonValue(*notes));
            item.insert(QStringLiteral("cartLine"), cartLine);
        }
        items.replace(index, item);
    }
    db::OrderEventsCompanion columns;
    columns.items = OrderEventJson::text(items);
    writeRow(id, columns);
    tx.commit();
}

}  // namespace orvo
