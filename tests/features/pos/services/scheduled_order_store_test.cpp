// Moving, rescheduling and annotating scheduled orders on a real business
// file: a move within the day, a move to another day (both rows in one
// transaction), notes, and rows marked deleted.
#include "app/data/queries/planning_queries.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/models/json_fields.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvo {
namespace {

// Drives CalendarService against a database and reads the stored rows back, so the tests see what
// was written and not just what a call returned. Most tests start from addOrder42, whose fixed id
// lets later SQL and expected markers name 42 outright. Each change goes through the service, then
// row() fetches the order anew and details() opens its JSON. Direct SQL sets up states such as a
// null details column, broken items or a refused insert. The last test adds its own orders and
// passes in its own idea of now.
class ScheduledOrderStoreTest : public test::DataServiceFixture {
protected:
    // Order 42 of today 10:00 with a note, a discount and two items.
    qint64 addOrder42()
    {
        // SQLite takes the next AUTOINCREMENT id from this table, so a last value of 41 makes the
        // next order 42. The delete comes first because the table has no unique key on name, and a
        // plain insert could leave two rows for order_events.
        db->connection().execute("DELETE FROM sqlite_sequence WHERE name = 'order_events'");
        db->connection().execute("INSERT INTO sqlite_sequence (name, seq) VALUES ('order_events', 41)");
        auto r = db::OrderEventsCompanion::insert(
            QStringLiteral("POS Order #007 - Sara"), sql::DateTime::fromQDateTime(at(10, 0)), 12.0,
            QStringLiteral(R"([{"productName":"tea","quantity":1,"unitPrice":3.0,"productBarcode":"","notes":null},)"
                           R"({"productName":"cake","quantity":2,"unitPrice":4.5,"productBarcode":"C","notes":null}])"));
        r.customerName = std::optional<QString>(QStringLiteral("Sara"));
        r.details = std::optional<QString>(QStringLiteral(R"({"description":"POS Order scheduled","customer":null})"));
        r.notes = std::optional<QString>(QStringLiteral("ring twice"));
        r.orderDiscountPercent = std::optional<double>(10.0);
        r.orderNumber = std::optional<QString>(QStringLiteral("007"));
        // Goes in as already pushed, so the tests that expect false afterwards have a flag that
        // had to change.
        r.isPushed = true;
        return PlanningQueries(*db).addOrderEvent(r);
    }
    static QDateTime at(int h, int m, int dayOffset = 0)
    {
        return QDateTime(QDate::currentDate().addDays(dayOffset), QTime(h, m));
    }
    // Dereferences the look-up without a check, so the id must exist. The row comes back by value:
    // one taken before a service call stays as it was and can be compared with a later one.
    db::OrderEvent row(qint64 id) const { return *db->orderEvents().findByKey(id); }
    static QJsonObject details(const db::OrderEvent& r)
    {
        // Null details become an empty text, which parses to an empty object. A missing
        // description then reads as an empty string and the expectation fails in the normal way.
        return QJsonDocument::fromJson(r.details.value_or(QString()).toUtf8()).object();
    }
};

TEST_F(ScheduledOrderStoreTest, AMoveWithinTheDayKeepsTheRowAndAddsOneHistoryEntry)
{
    const qint64 id = addOrder42();
    ASSERT_EQ(id, 42);
    CalendarService calendar(*db);
    // A move within the day gives back the plain id, while a move to another day gives a longer
    // marker built on it.
    EXPECT_EQ(calendar.postponeOrderEvent(id, at(16, 30)), QStringLiteral("42"));
    const db::OrderEvent r = row(id);
    EXPECT_EQ(r.eventDateTime.toQDateTime(), at(16, 30));
    EXPECT_FALSE(r.isPushed);
    EXPECT_FALSE(r.isCompleted);
    const QJsonArray history = details(r).value("postponementHistory").toArray();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].toObject().value("fromDateTime").toString(), CalendarService::isoDateTime(at(10, 0)));
    EXPECT_EQ(history[0].toObject().value("toDateTime").toString(), CalendarService::isoDateTime(at(16, 30)));
    EXPECT_EQ(details(r).value("description").toString(),
              QStringLiteral("POS Order scheduled - Postponed to ") + CalendarService::plainDateTime(at(16, 30)));
    // Still one row: the order was changed in place and no follow-up was stored beside it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), 1);

    // Later rewrites keep the history.
    calendar.markOrderAsCompleted(id);
    EXPECT_EQ(details(row(id)).value("postponementHistory").toArray().size(), 1);
}

TEST_F(ScheduledOrderStoreTest, AMoveToAnotherDayEndsTheRowAndStoresItsFollowUp)
{
    const qint64 id = addOrder42();
    const QString marker = CalendarService(*db).postponeOrderEvent(id, at(9, 0, 1));
    // Only the start is compared, as the rest of the marker is not fixed by the test. The same
    // text must then be found in the old row's postponedFromOrderId.
    EXPECT_TRUE(marker.startsWith(QStringLiteral("42_POSTPONED_"))) << marker.toStdString();

    const db::OrderEvent old = row(id);
    EXPECT_TRUE(old.isCompleted);
    EXPECT_TRUE(old.isPostponed);
    EXPECT_EQ(old.postponedFromOrderId, marker);
    // The closed row keeps its 10:00, so the new time is found on the follow-up alone.
    EXPECT_EQ(old.eventDateTime.toQDateTime(), at(10, 0));
    // The new text goes in front of the old description, parted by a line break, so the original
    // wording is still there after it.
    EXPECT_TRUE(details(old).value("description").toString().contains(QStringLiteral("] Rescheduled\nPOS Order")));

    // The follow-up gets its id from the database, so it is found as the row that is not 42.
    const auto follow = db->orderEvents().selectOne(QStringLiteral("WHERE id <> 42"));
    ASSERT_TRUE(follow.has_value());
    EXPECT_EQ(follow->title, QStringLiteral("POS Order #007 - Sara (Postponed)"));
    EXPECT_EQ(follow->eventDateTime.toQDateTime(), at(9, 0, 1));
    EXPECT_EQ(follow->orderNumber, QStringLiteral("007"));
    EXPECT_EQ(follow->notes, QStringLiteral("ring twice"));
    EXPECT_EQ(follow->orderDiscountPercent, 10.0);
    EXPECT_EQ(follow->originalOrderId, QStringLiteral("42"));
    EXPECT_FALSE(follow->isCompleted);
    EXPECT_FALSE(follow->isPushed);
    EXPECT_TRUE(details(*follow).value("description").toString().contains(QStringLiteral("Rescheduled from order #42")));
}

TEST_F(ScheduledOrderStoreTest, AFailedFollowUpLeavesTheOrderPending)
{
    const qint64 id = addOrder42();
    // Must be read before the trigger and the call, and the order must already be stored, since
    // the trigger refuses every insert into order_events, the one in addOrder42 included.
    const QString before = row(id).toString();
    // The insert of the follow-up fails as a full disk or a constraint would.
    db->connection().execute(
        "CREATE TEMP TRIGGER refuse_follow_up BEFORE INSERT ON order_events BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW((void)CalendarService(*db).postponeOrderEvent(id, at(9, 0, 1)));
    // RAISE(ABORT) undoes just the failing insert and leaves an open transaction standing. An
    // unchanged row therefore shows that the change to the old order was rolled back as well, or
    // never made.
    EXPECT_EQ(row(id).toString(), before);
    EXPECT_FALSE(row(id).isCompleted);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), 1);
}

TEST_F(ScheduledOrderStoreTest, RescheduleAndNotesMarkTheRowForSync)
{
    const qint64 id = addOrder42();
    CalendarService calendar(*db);
    // An index past the items changes none, but the row is still marked.
    calendar.updateItemNotes(id, 5, QStringLiteral("no sugar"));
    EXPECT_FALSE(row(id).isPushed);
    EXPECT_FALSE(row(id).items.contains(QStringLiteral("no sugar")));
    // Indexes count from 0, so 1 is the cake. Its note was null and becomes a string under the
    // same key.
    calendar.updateItemNotes(id, 1, QStringLiteral("no sugar"));
    const QJsonArray items = QJsonDocument::fromJson(row(id).items.toUtf8()).array();
    EXPECT_EQ(items[1].toObject().value("notes").toString(), QStringLiteral("no sugar"));
    EXPECT_EQ(items[1].toObject().keys(), items[0].toObject().keys()) << "the item keeps its keys";

    calendar.updateOrderNotes(id, QStringLiteral("   "));
    EXPECT_FALSE(row(id).notes.has_value()) << "a blank note clears it";
    calendar.updateOrderNotes(id, QStringLiteral("side door"));
    EXPECT_EQ(row(id).notes, QStringLiteral("side door"));

    // With no details to extend, the description starts from an empty text, which is why the
    // expected one begins with the separator itself.
    db->connection().execute("UPDATE order_events SET details = NULL WHERE id = 42");
    calendar.updateOrderEventDateTime(id, at(18, 0));
    EXPECT_TRUE(details(row(id)).value("description").toString().startsWith(QStringLiteral(" - Postponed to ")));

    // This text is not JSON, and the call must throw rather than take it for an empty list and
    // write that back.
    db->connection().execute("UPDATE order_events SET items = 'oops' WHERE id = 42");
    EXPECT_THROW(calendar.updateItemNotes(id, 0, QStringLiteral("x")), JsonTypeError);
}

TEST_F(ScheduledOrderStoreTest, OverdueAfterMidnightAndDeletedRowsNowhere)
{
    // Now is handed in as 00:05 today, so the grouping does not hang on the clock. The order of
    // 23:55 yesterday is just ten minutes old yet overdue, and the one at 23:55 today is still to
    // come.
    const QDateTime now = at(0, 5);
    auto add = [&](const QDateTime& when) {
        auto r = db::OrderEventsCompanion::insert(QStringLiteral("POS Order #1 - A"), sql::DateTime::fromQDateTime(when),
                                                  1.0, QStringLiteral("[]"));
        r.customerName = std::optional<QString>(QStringLiteral("A"));
        return PlanningQueries(*db).addOrderEvent(r);
    };
    (void)add(at(23, 55, -1));
    (void)add(at(23, 55));
    const qint64 gone = add(at(12, 0));
    // Any value in deleted_at marks the row, and copying updated_at gives one in the column's own
    // format. Left unmarked, this order at noon would make today's count 2 and the full list 3.
    db->connection().execute("UPDATE order_events SET deleted_at = updated_at WHERE id = ?", {gone});

    CalendarService calendar(*db);
    const ScheduledOrdersGrouped grouped = calendar.getAllPendingOrdersGrouped(now);
    EXPECT_EQ(grouped.overdue.size(), 1u);
    EXPECT_EQ(grouped.today.size(), 1u);
    EXPECT_EQ(calendar.getAllOrderEvents().size(), 2u);
    EXPECT_FALSE(calendar.getOrderEvent(gone).has_value());
    // A deleted order cannot be changed either: each of these writes must fail with the business
    // error instead of quietly doing nothing.
    EXPECT_THROW(calendar.markOrderAsCompleted(gone), BusinessRuleError);
    EXPECT_THROW((void)calendar.postponeOrderEvent(gone, at(13, 0)), BusinessRuleError);
    EXPECT_THROW(calendar.updateOrderNotes(gone, QStringLiteral("x")), BusinessRuleError);
}

}  // namespace
}  // namespace orvo
