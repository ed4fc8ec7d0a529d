// The scheduled-order store on a real business file: what a new order
// writes (its number, items and details texts), the history lines and
// synchronisation marks of the rewrites, and an id no row has.
#include "app/data/queries/planning_queries.h"
#include "app/services/numbering/order_numbers.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>

namespace orvo {
namespace {

// Runs the calendar service on the fixture's database and reads the rows directly, so a test sees
// what was stored and not only what the service returns.
class CalendarServiceTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first: adding the product row needs its database.
        DataServiceFixture::SetUp();
        tea.id = addProductRow(QStringLiteral("tea"), 4.5, QStringLiteral("T-1"));
        tea.name = QStringLiteral("tea");
        tea.price = 4.5;
        tea.barcode = QStringLiteral("T-1");
    }
    // "<this device>-<form>".
    QString own(const QString& form) const { return OrderNumbers(*db).deviceCode() + QLatin1Char('-') + form; }
    // Builds the order as the till would hand it over: id and title both carry the number drawn
    // earlier, which may differ from the one it is stored under. The total is 2 x 4.5 = 9; the 5 %
    // order discount stands beside it and isn't taken off.
    OrderEvent newOrder(const QString& drawn, const Contact& who)
    {
        OrderEvent order;
        order.id = drawn;
        order.title = QStringLiteral("Sales Order #%1 - %2").arg(drawn, who.name);
        // A day ahead, so the order is listed among the future ones.
        order.dateTime = QDateTime::currentDateTime().addDays(1);
        order.total = 9.0;
        order.items = {CartItem::make(tea, 2)};
        order.items[0]->notes = QStringLiteral("hot");
        order.customer = who;
        order.description = QStringLiteral("Sales Order scheduled for later completion");
        order.orderType = OrderType::salesOrder;
        order.notes = QStringLiteral("ring twice");
        order.orderDiscountPercent = 5;
        return order;
    }
    // Reads the row anew on each call, so it shows the latest rewrite. The id must exist, as the
    // result is dereferenced unchecked.
    db::OrderEvent row(qint64 id) const { return *db->orderEvents().findByKey(id); }
    // Null or non-JSON text gives an empty object, so a check on a key fails plainly instead of
    // crashing.
    static QJsonObject object(const std::optional<QString>& text)
    {
        return QJsonDocument::fromJson(text.value_or(QString()).toUtf8()).object();
    }
    // Inserts past the service, so details can hold any text, even one the service wouldn't write.
    qint64 plainRow(const QString& details)
    {
        auto r = db::OrderEventsCompanion::insert(QStringLiteral("POS Order #001 - Sara"),
                                                  sql::DateTime::currentDateTime(), 3.0, QStringLiteral("[]"));
        r.details = std::optional<QString>(details);
        // Starts as already pushed; otherwise a rewrite that clears the mark couldn't be told from
        // one that leaves it alone.
        r.isPushed = true;
        return PlanningQueries(*db).addOrderEvent(r);
    }

    Product tea;
};

TEST_F(CalendarServiceTest, ANewOrderIsStoredUnderTheDaysNextNumberWithItsTexts)
{
    const Contact rana = customer();
    CalendarService calendar(*db);
    EXPECT_EQ(calendar.generateOrderId(), own(QStringLiteral("001")));
    // The order goes in with the bare 001 and comes back with the device code in front.
    const CalendarService::Stored stored = calendar.addOrderEvent(newOrder(QStringLiteral("001"), rana));
    EXPECT_EQ(stored.orderNumber, own(QStringLiteral("001")));
    // The pending order holds its number: the next sale is shown the one after.
    EXPECT_EQ(calendar.generateOrderId(), own(QStringLiteral("002")));

    const db::OrderEvent r = row(stored.id);
    EXPECT_EQ(r.title, QStringLiteral("Sales Order #%1 - Rana").arg(own(QStringLiteral("001"))));
    EXPECT_EQ(r.customerId, rana.id);
    EXPECT_EQ(r.customerName, QStringLiteral("Rana"));
    EXPECT_FALSE(r.isPushed);
    EXPECT_EQ(r.paymentStatus, QStringLiteral("unpaid"));
    EXPECT_EQ(r.orderDiscountPercent, 5.0);
    const QJsonObject item = QJsonDocument::fromJson(r.items.toUtf8()).array().at(0).toObject();
    EXPECT_EQ(item.value("productName").toString(), QStringLiteral("tea"));
    EXPECT_EQ(item.value("productId").toString(), QStringLiteral("p-tea")) << "completion needs the product";
    EXPECT_EQ(item.value("quantity").toInt(), 2);
    EXPECT_DOUBLE_EQ(item.value("unitPrice").toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(item.value("lineTotal").toDouble(), 9.0);
    // True only for a key written as null; an absent key is undefined, which isn't null, so this
    // also proves that the key is there.
    EXPECT_TRUE(item.value("discountPercent").isNull());
    EXPECT_EQ(item.value("productBarcode").toString(), QStringLiteral("T-1"));
    EXPECT_EQ(item.value("notes").toString(), QStringLiteral("hot"));
    const QJsonObject details = object(r.details);
    EXPECT_EQ(details.value("description").toString(), QStringLiteral("Sales Order scheduled for later completion"));
    EXPECT_EQ(details.value("customer").toObject().value("name").toString(), QStringLiteral("Rana"));
    EXPECT_EQ(details.value("orderType").toString(), QStringLiteral("salesOrder"));

    // Reads the order back through the service, which must rebuild the type, the product and the
    // number from the stored row.
    const OrderEvent back = *calendar.getOrderEvent(stored.id);
    EXPECT_EQ(back.effectiveOrderType(), OrderType::salesOrder);
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0]->product.id, QStringLiteral("p-tea"));
    EXPECT_EQ(back.orderNumber, own(QStringLiteral("001")));
    EXPECT_EQ(calendar.getAllPendingOrdersGrouped().future.size(), 1u);
}

// The keys of a stored text in the order they stand, up to the till's own
// copy of a line (which keeps its own form).
QStringList keysInOrder(const QString& text)
{
    // The pattern itself contains a parenthesis followed by a quote, which would end a plain raw
    // string, hence the re delimiter. Only a quoted word directly before a colon counts as a key.
    static const QRegularExpression key(QStringLiteral(R"re("([A-Za-z]+)":)re"));
    QStringList keys;
    // Scans the raw text because a parsed QJsonObject returns its keys sorted and would hide the
    // stored order.
    for (auto it = key.globalMatch(text); it.hasNext();) {
        keys << it.next().captured(1);
        if (keys.back() == QLatin1String("cartLine")) break;
    }
    return keys;
}

// The cases share one order and run in sequence: each one's function does its rewrite and then
// reads the text. The history keys that the move adds are therefore expected in the later cases
// too, and reordering the cases would break them.
TEST_F(CalendarServiceTest, StoredTextsKeepTheirKeysInTheStoredOrder)
{
    CalendarService calendar(*db);
    const OrderEvent order = newOrder(QStringLiteral("001"), customer());
    const qint64 id = calendar.addOrderEvent(order).id;
    const QStringList item = {"productName", "quantity",  "unitPrice",        "lineTotal", "discountPercent",
                              "productBarcode", "notes", "productId", "overridePriceUsd", "cartLine"};
    const QStringList snapshot = {"id", "name", "position", "phoneNumber", "address"};
    const QStringList history = {"postponementHistory", "fromDateTime", "toDateTime", "postponedAt"};
    struct Case {
        const char* after;
        std::function<QString()> text;
        QStringList keys;
    };
    const std::vector<Case> cases = {
        {"storing: items", [&] { return row(id).items; }, item},
        {"storing: details", [&] { return row(id).details.value_or(QString()); },
         QStringList{"description", "customer"} + snapshot + QStringList{"orderType"}},
        {"a move within the day: details",
         [&] {
             // Picks another time on the same date: an order at 10:20 moves to 13:00, one at 15:00
             // to 9:00. The date must stay, since a move to another day puts the order in a
             // follow-up row.
             const QDateTime later(order.dateTime.date(), order.dateTime.time().hour() < 12 ? QTime(13, 0) : QTime(9, 0));
             (void)calendar.postponeOrderEvent(id, later);
             return row(id).details.value_or(QString());
         },
         QStringList{"description", "customer"} + snapshot + history + QStringList{"orderType"}},
        {"an item note: items",
         [&] {
             calendar.updateItemNotes(id, 0, QStringLiteral("no sugar"));
             return row(id).items;
         },
         item},
        {"paying: details",
         [&] {
             calendar.updatePaymentStatus(id, QStringLiteral("paid"));
             return row(id).details.value_or(QString());
         },
         QStringList{"description", "customer"} + snapshot + history + QStringList{"orderType"}},
        {"a move to another day: the follow-up's details",
         [&] {
             (void)calendar.postponeOrderEvent(id, order.dateTime.addDays(1));
             // The follow-up is a row of its own, found by the id of the order it came from. Its
             // expected keys hold a single history entry, although the order has by then been
             // moved twice.
             return db->orderEvents().selectOne(QStringLiteral("WHERE original_order_id = ?"), {QString::number(id)})
                 .value()
                 .details.value_or(QString());
         },
         QStringList{"description", "customer"} + snapshot + history + QStringList{"orderType"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // Called once and kept, because a second call would repeat the rewrite.
        const QString text = c.text();
        // Compares the whole joined list, so an extra, absent or swapped key fails and the message
        // shows both orders.
        EXPECT_EQ(keysInOrder(text).join(QStringLiteral(", ")), c.keys.join(QStringLiteral(", "))) << text.toStdString();
    }
}

TEST_F(CalendarServiceTest, TheTitleNamesTheNumberTheOrderIsStoredUnder)
{
    CalendarService calendar(*db);
    const Contact rana = customer();
    // Shown 001 at the till, but another order took it before this one was stored.
    (void)calendar.addOrderEvent(newOrder(QStringLiteral("001"), rana));
    // Asks for 001 again; the service gives the next free number and puts it in the title in place
    // of the one drawn.
    const CalendarService::Stored second = calendar.addOrderEvent(newOrder(QStringLiteral("001"), rana));
    EXPECT_EQ(second.orderNumber, own(QStringLiteral("002")));
    EXPECT_EQ(row(second.id).title, QStringLiteral("Sales Order #%1 - Rana").arg(own(QStringLiteral("002"))));
}

TEST_F(CalendarServiceTest, RewritesPutAHistoryLineInFrontAndMarkTheRowForSync)
{
    CalendarService calendar(*db);
    const QString stamp = CalendarService::historyTimestamp();

    // Older rows may hold plain text: it becomes the description under the new line.
    const qint64 plain = plainRow(QStringLiteral("Call first"));
    // The details aren't JSON here, so the service has to build the object around the old text,
    // with customer written as an explicit null.
    calendar.markOrderAsCompleted(plain);
    db::OrderEvent r = row(plain);
    EXPECT_TRUE(r.isCompleted);
    EXPECT_FALSE(r.isPushed);
    QJsonObject details = object(r.details);
    EXPECT_TRUE(details.value("customer").isNull());
    const QString description = details.value("description").toString();
    // Only the two ends are compared, since the time inside the brackets is that of the run.
    EXPECT_TRUE(description.startsWith(QStringLiteral("[")) && description.endsWith(QStringLiteral("] Completed\nCall first")))
        << description.toStdString();

    const qint64 typed = plainRow(QStringLiteral(R"({"description":"POS Order scheduled","customer":null,)"
                                                 R"("orderType":"salesOrder"})"));
    // A payment changes the status but adds no history line: the description stays as it was.
    calendar.updatePaymentStatus(typed, QStringLiteral("paid"));
    EXPECT_EQ(row(typed).paymentStatus, QStringLiteral("paid"));
    EXPECT_EQ(object(row(typed).details).value("description").toString(), QStringLiteral("POS Order scheduled"));
    // The spaces around the reason are trimmed before it goes into the history line.
    calendar.markOrderAsCancelled(typed, QStringLiteral("  customer called  "));
    r = row(typed);
    EXPECT_TRUE(r.isCancelled);
    EXPECT_FALSE(r.isCompleted);
    details = object(r.details);
    EXPECT_EQ(details.value("orderType").toString(), QStringLiteral("salesOrder")) << "other keys are kept";
    EXPECT_TRUE(details.value("description").toString().contains(
        QStringLiteral("] Cancelled: customer called\nPOS Order scheduled")));
    EXPECT_FALSE(stamp.isEmpty());
    // A fixed time pins the format: no leading zero on day or hour, and 14:07 as 2:07 PM.
    EXPECT_EQ(CalendarService::historyTimestamp(QDateTime(QDate(2025, 3, 5), QTime(14, 7))),
              QStringLiteral("Mar 5, 2:07 PM"));
}

TEST_F(CalendarServiceTest, AnIdNoRowHasFailsWithoutWriting)
{
    CalendarService calendar(*db);
    const qint64 id = plainRow(QStringLiteral("x"));
    // The whole row as text, so a change to any column it prints would show.
    const QString before = row(id).toString();
    // The table holds one row, so the id after it belongs to none.
    EXPECT_THROW(calendar.markOrderAsCompleted(id + 1), BusinessRuleError);
    EXPECT_THROW(calendar.markOrderAsCancelled(id + 1), BusinessRuleError);
    EXPECT_THROW(calendar.updatePaymentStatus(id + 1, QStringLiteral("paid")), BusinessRuleError);
    EXPECT_EQ(row(id).toString(), before);
    // Comparing the old row wouldn't notice an added one, so the rows are counted too.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), 1);
    // Reading an unknown id gives an empty result, where the rewrites throw.
    EXPECT_FALSE(calendar.getOrderEvent(id + 1).has_value());
}

}  // namespace
}  // namespace orvo
