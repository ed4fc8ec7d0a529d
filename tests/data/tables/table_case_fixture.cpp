/*
 * Opens a database file in a temporary directory, creates the whole schema in it, and offers
 * helpers that add parent rows or judge results. SetUp makes the connection that the add helpers
 * write through, so they work only after it has run. The static helpers touch no database state of
 * their own: they run a callback or turn messages and rows into text that compares easily.
 */
#include "tests/data/tables/table_case_fixture.h"

#include "base/sqlite/transaction.h"
#include "app/data/tables/restaurant_tables.h"
#include "app/data/tables/sales_tables.h"
#include "app/data/tables/stock_tables.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace orvo::test {

void TableCaseFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    db_ = std::make_unique<db::AppDatabaseBase>(
        std::make_unique<sql::Connection>(dir_.filePath(QStringLiteral("tables.db"))));
    sql::Transaction tx(c());
    for (const auto& entity : db::AppDatabaseBase::allSchemaEntities()) c().exec(entity.sql);
    tx.commit();
    // SQLite leaves foreign keys off unless a connection turns them on. Without this check, the
    // cases about cascades and refused references could fail for a reason that is hard to see.
    ASSERT_EQ(c().queryValue("PRAGMA foreign_keys")->integer(), 1);
}

void TableCaseFixture::addContact(const QString& id)
{
    c().execute("INSERT INTO contacts (id, name) VALUES (?, ?)", {id, QStringLiteral("Contact ") + id});
}

void TableCaseFixture::addProduct(const QString& id)
{
    c().execute("INSERT INTO products (id, name, price, cost) VALUES (?, ?, 1.0, 0.5)",
                {id, QStringLiteral("Product ") + id});
}

qint64 TableCaseFixture::addInvoice(const QString& customerId)
{
    // The contact is added only when it is missing, so several invoices can share one customer
    // without a key clash.
    if (!c().queryValue("SELECT 1 FROM contacts WHERE id = ?", {customerId})) addContact(customerId);
    return db().invoices().insert(
        db::InvoicesCompanion::insert(sql::DateTime::currentDateTime(), customerId, 10.0, 1.0, 11.0));
}

void TableCaseFixture::addDiningTable(const QString& n)
{
    // Floor, section and table go in parent first, since each row refers to the one before it.
    db().floors().insert(db::FloorsCompanion::insert(QStringLiteral("f") + n, QStringLiteral("Floor")));
    db().sections().insert(
        db::SectionsCompanion::insert(QStringLiteral("s") + n, QStringLiteral("f") + n, QStringLiteral("Hall")));
    db().restaurantTables().insert(
        db::RestaurantTablesCompanion::insert(QStringLiteral("t") + n, QStringLiteral("s") + n, QStringLiteral("T")));
}

void TableCaseFixture::addWarehouse(const QString& id)
{
    db().warehouses().insert(db::WarehousesCompanion::insert(id, QStringLiteral("Store ") + id, id));
}

bool TableCaseFixture::refusedByConstraint(const std::function<void()>& write)
{
    try {
        write();
    } catch (const sql::SqlError& error) {
        // An SQL error of another kind gives false, the same answer as a write that succeeded.
        return error.isConstraint();
    }
    return false;
}

QStringList TableCaseFixture::missingFields(const QString& message)
{
    QStringList fields;
    const QString reason = QStringLiteral(": required but not present");
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        // For "name: required but not present" this keeps "name". Lines without that ending, such
        // as a heading, are skipped.
        if (line.endsWith(reason)) fields << line.left(line.size() - reason.size());
    }
    return fields;
}

std::string TableCaseFixture::jsonLines(const QJsonObject& row, const QStringList& nowFields, qint64 beforeSecs)
{
    const qint64 afterSecs = QDateTime::currentSecsSinceEpoch();
    QStringList lines;
    for (auto it = row.begin(); it != row.end(); ++it) {
        QString value;
        if (nowFields.contains(it.key())) {
            // A value that is not an integer becomes -1, which is not a whole second and so prints
            // as -1 instead of "now".
            const qint64 ms = it.value().toInteger(-1);
            const bool whole = ms % 1000 == 0;
            const bool inRange = ms / 1000 >= beforeSecs && ms / 1000 <= afterSecs;
            value = whole && inRange ? QStringLiteral("\"now\"") : QString::number(ms);
        } else {
            // One-element array: the compact text of any JSON value.
            value = QString::fromUtf8(QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact));
            // Cuts off the array's brackets: [null] becomes null, and ["w1"] becomes "w1" with its
            // quotes kept.
            value = value.mid(1, value.size() - 2);
        }
        lines << it.key() + QLatin1Char('=') + value;
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace orvo::test
