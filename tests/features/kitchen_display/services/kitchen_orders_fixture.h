// A business file with kitchen orders written as the till writes them.
#pragma once

#include "tests/data/data_service/data_service_fixture.h"

#include <QDateTime>

namespace orvo::test {

// Writes orders, lines and table links straight into the business file with SQL, so a test
// controls values that the app's own services would choose for themselves. Rows start with
// updated_at 0, and orders with is_pushed 1, so a later write by the code under test stands out. A
// test calls addOrder first and passes the returned id to addLine, addTable, statusOf or
// refuseUpdatesOf. Everything runs on the one connection of db.
class KitchenOrdersFixture : public DataServiceFixture {
protected:
    // An order of `date` (seconds unless given otherwise) with a kitchen status.
    qint64 addOrder(sql::SqlValue date, sql::SqlValue status = QStringLiteral("new"), sql::SqlValue customer = {},
                    sql::SqlValue notes = {})
    {
        // A null customer becomes the walk-in contact; an order without one has to come from
        // addOrderWithoutCustomer.
        if (customer.isNull()) customer = walkIn();
        db->connection().execute(
            "INSERT INTO invoices (date, customer_id, subtotal, tax, total, preparation_status, notes, updated_at, "
            "is_pushed) VALUES (?, ?, 10, 0, 10, ?, ?, 0, 1)",
            {date, customer, status, notes});
        return db->connection().lastInsertRowId();
    }
    QString walkIn()
    {
        if (walkIn_.isEmpty()) walkIn_ = *ds().contacts().getOrCreateWalkInCustomer().id;
        return walkIn_;
    }
    // An order whose customer_id is empty, as older files hold them.
    qint64 addOrderWithoutCustomer(qint64 date)
    {
        db->connection().exec("PRAGMA foreign_keys = OFF");
        const qint64 id = addOrder(date, QStringLiteral("new"), QString());
        db->connection().exec("PRAGMA foreign_keys = ON");
        return id;
    }
    void addLine(qint64 order, const QString& name, sql::SqlValue quantity = qint64(1), sql::SqlValue options = {},
                 sql::SqlValue notes = {}, bool deleted = false)
    {
        // The values follow the column list, notes before options, the reverse of the parameter
        // order.
        db->connection().execute(
            "INSERT INTO invoice_lines (invoice_id, product_name, quantity, price, taxes, line_total, notes, "
            "attribute_options, updated_at, deleted_at) VALUES (?, ?, ?, 1, 0, 1, ?, ?, 0, ?)",
            {order, name, quantity, notes, options, deleted ? sql::SqlValue(qint64(5)) : sql::SqlValue()});
    }
    void addTable(qint64 order, const QString& name, bool deleted = false)
    {
        auto& c = db->connection();
        c.execute("INSERT OR IGNORE INTO floors (id, name, display_order, updated_at) VALUES ('f', 'F', 0, 0)");
        c.execute("INSERT OR IGNORE INTO sections (id, floor_id, name, display_order, updated_at) "
                  "VALUES ('s', 'f', 'S', 0, 0)");
        // Ids are built from the name, "T4" giving "t-T4" and "o-T4", so use each name once per
        // test. The floor and section are shared by all tables.
        c.execute("INSERT INTO restaurant_tables (id, section_id, name, updated_at) VALUES (?, 's', ?, 0)",
                  {QStringLiteral("t-") + name, name});
        c.execute("INSERT INTO table_orders (id, table_id, invoice_id, updated_at, deleted_at) VALUES (?, ?, ?, 0, ?)",
                  {QStringLiteral("o-") + name, QStringLiteral("t-") + name, order,
                   deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }
    QString statusOf(qint64 order)
    {
        // A missing order and a null status both come back as an empty string.
        const auto v = db->connection().queryValue("SELECT preparation_status FROM invoices WHERE id = ?", {order});
        return v && !v->isNull() ? v->text() : QString();
    }
    // Refuses every update of `order` on this connection, as a failing write would.
    void refuseUpdatesOf(qint64 order)
    {
        // arg() fills both %1 marks with the id. ABORT undoes only the failing statement, so
        // earlier updates disappear only if the caller rolls back its transaction.
        db->connection().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_%1 BEFORE UPDATE ON invoices WHEN NEW.id = %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                  .arg(order)
                                  .toStdString());
    }

    QString walkIn_;
    static constexpr qint64 kBase = 1714572600;  // 2024-05-01 14:10 UTC
};

}  // namespace orvo::test
