/*
 * Stores scheduled orders as order event rows and turns the rows back into OrderEvent values. What
 * has no column of its own here, such as the description, order type, warehouse and kitchen flag,
 * travels as a JSON object in the details column, which may also hold plain text. New orders are
 * numbered and inserted in one transaction. Status and payment changes go through rewrite(), which
 * reads the row, adjusts the details and updates the row inside one transaction. Deleted rows are
 * treated as not there.
 */
#include "app/features/pos/services/calendar_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/planning_queries.h"
#include "base/sqlite/transaction.h"
#include "app/features/pos/services/order_event_items.h"
#include "app/features/pos/services/order_event_json.h"
#include "app/services/numbering/order_numbers.h"
#include "app/models/business_rule_error.h"

#include <QJsonDocument>
#include <QLocale>

#include <algorithm>

namespace orvo {

namespace {

// These keys are the stored format of the details object, shared by its writer and its readers.
// Renaming one would leave the values in existing rows unread.
const QString kDescription = QStringLiteral("description");
const QString kCustomer = QStringLiteral("customer");
const QString kOrderType = QStringLiteral("orderType");
const QString kWarehouseId = QStringLiteral("warehouseId");
const QString kKitchen = QStringLiteral("kitchen");

// A default QJsonValue is null, so the key stays in the object; inserting an undefined value would
// remove it.
QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

QJsonValue customerSnapshot(const std::optional<Contact>& customer)
{
    if (!customer) return {};
    QJsonObject o;
    o.insert(QStringLiteral("id"), textOrNull(customer->id));
    o.insert(QStringLiteral("name"), customer->name);
    o.insert(QStringLiteral("position"), textOrNull(customer->position));
    o.insert(QStringLiteral("phoneNumber"), textOrNull(customer->phoneNumber));
    o.insert(QStringLiteral("address"), textOrNull(customer->address));
    return o;
}

// Empty text, malformed JSON and JSON that is no object, such as a list, all give none, and
// callers then treat the text as plain.
std::optional<QJsonObject> parseObject(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

// Position, phone and address from the details' customer, read in this
// order until one is not a text.
void readCustomerContact(const std::optional<QJsonObject>& details, Contact& contact)
{
    if (!details || !details->value(kCustomer).isObject()) return;
    const QJsonObject customer = details->value(kCustomer).toObject();
    std::optional<QString>* fields[] = {&contact.position, &contact.phoneNumber, &contact.address};
    const QString keys[] = {QStringLiteral("position"), QStringLiteral("phoneNumber"), QStringLiteral("address")};
    for (int i = 0; i < 3; ++i) {
        const QJsonValue v = customer.value(keys[i]);
        // A null or missing member is passed over and the reading goes on.
        if (v.isNull() || v.isUndefined()) continue;
        // With a text position, a number as phone and a text address, the position is kept while
        // phone and address stay unset.
        if (!v.isString()) return;
        *fields[i] = v.toString();
    }
}

// The id and name come from the row's own columns; the details add only the contact data. An id
// without a name column gives "Unknown Customer", and a name without an id gives "pending-sync".
// An empty text in both columns counts as no customer.
std::optional<Contact> rowCustomer(const db::OrderEvent& row, const std::optional<QJsonObject>& details)
{
    const bool hasId = row.customerId && !row.customerId->isEmpty();
    const bool hasName = row.customerName && !row.customerName->isEmpty();
    if (!hasId && !hasName) return std::nullopt;
    Contact c;
    c.id = hasId ? *row.customerId : QStringLiteral("pending-sync");
    c.name = row.customerName ? *row.customerName : QStringLiteral("Unknown Customer");
    readCustomerContact(details, c);
    return c;
}

}  // namespace

// The locale is fixed, so stored history lines look alike on every machine, as "Mar 5, 2:07 PM".
// The year is not part of the text.
QString CalendarService::historyTimestamp(const QDateTime& moment)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(moment, QStringLiteral("MMM d, h:mm AP"));
}

// Description and customer are written every time, the customer as null when there is none. The
// other keys appear only when set, and convertDbEventToOrderEvent reads a missing kitchen key as
// false.
QString CalendarService::detailsText(const OrderEvent& event)
{
    QJsonObject o;
    o.insert(kDescription, event.description);
    o.insert(kCustomer, customerSnapshot(event.customer));
    if (event.orderType) o.insert(kOrderType, orderTypeName(*event.orderType));
    if (event.warehouseId) o.insert(kWarehouseId, *event.warehouseId);
    if (event.sendToKitchen) o.insert(kKitchen, true);
    return OrderEventJson::text(o);
}

// Splits the details into the description and the object that rewrite() stores again. An object
// whose description is, say, a number is not taken apart: its whole text becomes the description.
CalendarService::Details CalendarService::readDetails(const std::optional<QString>& text)
{
    Details d;
    if (!text || text->isEmpty()) return d;
    const auto object = parseObject(text);
    const QJsonValue description = object ? object->value(kDescription) : QJsonValue();
    if (!object || !(description.isString() || description.isNull() || description.isUndefined())) {
        // An older plain-text details is the whole description.
        d.description = *text;
        d.object.insert(kCustomer, QJsonValue());
        return d;
    }
    // The whole object is kept, so keys this service does not know survive a rewrite. A null or
    // missing description reads as empty text.
    d.object = *object;
    d.description = description.toString();
    return d;
}

OrderEvent CalendarService::convertDbEventToOrderEvent(const db::OrderEvent& row)
{
    OrderEvent e;
    try {
        e.items = OrderEventItems::read(row.items);
    } catch (const std::exception& error) {
        // Unreadable items do not hide the order: the error is logged and the order is shown
        // without lines.
        e.items.clear();
        AppLogger::e(QStringLiteral("Error parsing order event items"), error);
    }
    const std::optional<QJsonObject> details = parseObject(row.details);
    e.customer = rowCustomer(row, details);
    // The text is parsed once; a plain or odd text is the whole description.
    const QJsonValue description = details ? details->value(kDescription) : QJsonValue();
    // This must accept the same descriptions as readDetails, or the text shown would differ from
    // the text rewrite() extends.
    if (details && (description.isString() || description.isNull() || description.isUndefined()))
        e.description = description.toString();
    else if (row.details)
        e.description = *row.details;
    if (details) {
        if (details->value(kOrderType).isString()) e.orderType = orderTypeFromName(details->value(kOrderType).toString());
        if (details->value(kWarehouseId).isString()) e.warehouseId = details->value(kWarehouseId).toString();
        e.sendToKitchen = details->value(kKitchen).toBool(false);
    }
    e.title = row.title;
    // Cancelled wins over postponed, and both win over completed: a row that is completed and
    // cancelled gets the cancelled colour. The suffix goes on the copy being read, so the stored
    // title stays without it.
    if (row.isCancelled) {
        e.color = OrderEvent::kCancelledColor;
        e.title += QStringLiteral(" (CANCELLED)");
    } else if (row.isPostponed) {
        e.color = OrderEvent::kPostponedColor;
        e.title += QStringLiteral(" (POSTPONED)");
    } else {
        e.color = row.isCompleted ? OrderEvent::kCompletedColor : OrderEvent::kPendingColor;
    }
    e.id = QString::number(row.id);
    e.dateTime = row.eventDateTime.toQDateTime();
    e.total = row.total;
    e.isCompleted = row.isCompleted;
    e.isCancelled = row.isCancelled;
    e.paymentStatus = row.paymentStatus;
    e.isPostponed = row.isPostponed;
    e.originalOrderId = row.originalOrderId;
    e.postponedFromOrderId = row.postponedFromOrderId;
    e.notes = row.notes;
    e.orderDiscountPercent = row.orderDiscountPercent.value_or(0.0);
    e.orderNumber = row.orderNumber;
    return e;
}

// The number is allocated and the row inserted before the single commit, so the two belong
// together. The caller gets the row id and the number actually stored, which may differ from the
// one in the event.
CalendarService::Stored CalendarService::addOrderEvent(const OrderEvent& event, const MoneySettings& money)
{
    sql::Transaction tx(db_.connection());
    Stored stored;
    stored.orderNumber = OrderNumbers(db_).allocate(std::nullopt);
    QString title = event.title;
    const QString drawn = QStringLiteral("#") + event.id;
    // An empty id would search for a bare "#" and could hit unrelated text, so it skips the
    // search.
    const qsizetype at = event.id.isEmpty() ? -1 : title.indexOf(drawn);
    // If the event carries id 1041 and 1042 was allocated, "Order #1041" is stored as "Order
    // #1042". A title that does not mention the id is left alone.
    if (at >= 0 && event.id != stored.orderNumber) title.replace(at, drawn.size(), QStringLiteral("#") + stored.orderNumber);

    auto row = db::OrderEventsCompanion::insert(title, sql::DateTime::fromQDateTime(event.dateTime), event.total,
                                                OrderEventItems::write(event.items, event.effectiveOrderType(), money));
    row.customerName = event.customer ? std::optional<QString>(event.customer->name) : std::nullopt;
    // A customer without an id is stored by name only; rowCustomer later gives it the
    // "pending-sync" id.
    row.customerId = event.customer ? event.customer->id : std::nullopt;
    row.details = std::optional<QString>(detailsText(event));
    row.isCompleted = event.isCompleted;
    row.paymentStatus = event.paymentStatus;
    row.notes = event.notes;
    row.orderDiscountPercent = std::optional<double>(event.orderDiscountPercent);
    row.orderNumber = std::optional<QString>(stored.orderNumber);
    // One moment serves both columns, so a new row has equal creation and update times.
    const sql::DateTime now = sql::DateTime::currentDateTime();
    row.createdAt = now;
    row.updatedAt = now;
    row.isPushed = false;
    stored.id = PlanningQueries(db_).addOrderEvent(row);
    tx.commit();
    return stored;
}

std::vector<OrderEvent> CalendarService::getAllOrderEvents() const
{
    std::vector<OrderEvent> events;
    for (const db::OrderEvent& row : PlanningQueries(db_).getAllOrderEvents())
        if (!row.deletedAt) events.push_back(convertDbEventToOrderEvent(row));
    // Latest event time first; the stable sort keeps the query's order for orders at the same
    // time.
    std::stable_sort(events.begin(), events.end(),
                     [](const OrderEvent& a, const OrderEvent& b) { return a.dateTime > b.dateTime; });
    return events;
}

// Completed and cancelled orders are handed over too, since nothing is filtered by status here.
// Passing `now` in lets the caller decide the moment the grouping is measured against.
ScheduledOrdersGrouped CalendarService::getAllPendingOrdersGrouped(const QDateTime& now) const
{
    return ScheduledOrdersGrouped::group(getAllOrderEvents(), now);
}

std::optional<OrderEvent> CalendarService::getOrderEvent(qint64 id) const
{
    const auto row = db_.orderEvents().findByKey(id);
    if (!row || row->deletedAt) return std::nullopt;
    return convertDbEventToOrderEvent(*row);
}

// For changes a missing or deleted order is an error, whereas getOrderEvent answers none.
db::OrderEvent CalendarService::requireRow(qint64 id) const
{
    auto row = db_.orderEvents().findByKey(id);
    if (!row || row->deletedAt) throw BusinessRuleError(QStringLiteral("Scheduled order not found: %1").arg(id));
    return *row;
}

// `description` maps the old description to the new one and must be callable; `change` sets
// further columns and may be empty. Both run inside the transaction, so the text they extend is
// the one just read. A missing order throws before anything is written.
void CalendarService::rewrite(qint64 id, const std::function<QString(const QString&)>& description,
                              const std::function<void(db::OrderEventsCompanion&)>& change)
{
    sql::Transaction tx(db_.connection());
    const db::OrderEvent row = requireRow(id);
    Details details = readDetails(row.details);
    details.object.insert(kDescription, description(details.description));
    // Details without a customer key gain a null one, matching what detailsText writes.
    if (!details.object.contains(kCustomer)) details.object.insert(kCustomer, QJsonValue());
    db::OrderEventsCompanion columns;
    columns.details = std::optional<QString>(OrderEventJson::text(details.object));
    columns.updatedAt = sql::DateTime::currentDateTime();
    columns.isPushed = false;
    // Running last, `change` can also replace the columns set above.
    if (change) change(columns);
    PlanningQueries(db_).updateOrderEvent(id, columns);
    tx.commit();
}

// The newest history line goes on top: "Call first" becomes "[Mar 5, 2:07 PM] Completed", a line
// break, then "Call first". A second call adds a second line.
void CalendarService::markOrderAsCompleted(qint64 id)
{
    const QString line = QStringLiteral("[%1] Completed").arg(historyTimestamp());
    rewrite(
        id, [&](const QString& old) { return line + QLatin1Char('\n') + old; },
        [](db::OrderEventsCompanion& c) { c.isCompleted = true; });
}

void CalendarService::markOrderAsCancelled(qint64 id, const QString& reason)
{
    QString line = QStringLiteral("[%1] Cancelled").arg(historyTimestamp());
    // A reason of blanks only counts as none, so the line then ends without a colon.
    if (!reason.trimmed().isEmpty()) line += QStringLiteral(": ") + reason.trimmed();
    rewrite(
        id, [&](const QString& old) { return line + QLatin1Char('\n') + old; },
        [](db::OrderEventsCompanion& c) { c.isCancelled = true; });
}

// No history line is added, yet the details are still written again: plain text comes out as an
// object with that text as its description and a null customer.
void CalendarService::updatePaymentStatus(qint64 id, const QString& paymentStatus)
{
    rewrite(
        id, [](const QString& old) { return old; },
        [&](db::OrderEventsCompanion& c) { c.paymentStatus = paymentStatus; });
}

// This only peeks at the number, while addOrderEvent allocates its own, so the id shown beforehand
// may not be the one stored.
QString CalendarService::generateOrderId(const std::optional<QString>& posSessionId) const
{
    return OrderNumbers(db_).peek(posSessionId);
}

}  // namespace orvo
