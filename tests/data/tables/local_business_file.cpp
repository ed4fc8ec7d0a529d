/*
 * Builds a throwaway database on disk for table tests and fills it with small parent rows on
 * request. The constructor prepares the connection options, hands over a setup step that creates
 * the schema, and opens the connection. The add functions then write one row each and return its
 * key, so a test can pass that key to a child row. Text keys are chosen by the caller; integer
 * keys come from the insert.
 */
#include "tests/data/tables/local_business_file.h"

#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/planning_tables.h"
#include "app/data/tables/school_tables.h"

#include <QDateTime>

namespace orvo::test {

LocalBusinessFile::LocalBusinessFile()
{
    sql::ConnectionOptions options;
    options.synchronous = sql::Synchronous::off;  // nothing here tests durability
    options.setup = [](sql::Connection& connection) {
        sql::Transaction transaction(connection);
        // Entities run in list order, and SQLite needs a table to exist before its index. One
        // transaction means a failing statement leaves no partial schema.
        for (const auto& entity : db::AppDatabaseBase::allSchemaEntities()) connection.exec(entity.sql);
        transaction.commit();
    };
    db_ = std::make_unique<db::AppDatabaseBase>(
        std::make_unique<sql::Connection>(dir_.filePath(QStringLiteral("app_test.db")), options));
    db_->connection().open();
}

QString LocalBusinessFile::addProduct(const QString& id, const std::optional<QString>& barcode)
{
    auto product = db::ProductsCompanion::insert(id, QStringLiteral("Product ") + id, 2.5, 1.0);
    // Without a barcode the field stays absent, so the column takes its own default.
    if (barcode) product.barcode = barcode;
    db_->products().insert(product);
    return id;
}

QString LocalBusinessFile::addContact(const QString& id)
{
    db_->contacts().insert(db::ContactsCompanion::insert(id, QStringLiteral("Contact ") + id));
    return id;
}

qint64 LocalBusinessFile::addGroup(const QString& name)
{
    return db_->groups().insert(db::GroupsCompanion::insert(name));
}

qint64 LocalBusinessFile::addStudentGroup(const QString& name)
{
    return db_->studentGroups().insert(db::StudentGroupsCompanion::insert(name));
}

qint64 LocalBusinessFile::addStudent(const QString& firstName)
{
    return db_->students().insert(db::StudentsCompanion::insert(
        firstName, QStringLiteral("Pupil"), sql::DateTime::fromLocal(2015, 4, 1), QStringLiteral("Parent"),
        QStringLiteral("+100"), QStringLiteral("Emergency"), QStringLiteral("+200")));
}

qint64 LocalBusinessFile::addCalendar(const QString& name)
{
    return db_->calendars().insert(db::CalendarsCompanion::insert(name, 0xFF4CAF50));
}

qint64 LocalBusinessFile::addTask(const QString& title)
{
    return db_->tasks().insert(
        db::TasksCompanion::insert(title, QString(), sql::DateTime::fromLocal(2024, 5, 6, 9, 30), 0xFF2196F3));
}

QString LocalBusinessFile::addAttributeGroup(const QString& id)
{
    connection().execute(
        "INSERT INTO product_attribute_groups (id, name, type, selection_type) VALUES (?, ?, 'modifier', 'multiple')",
        {id, QStringLiteral("Group ") + id});
    return id;
}

qint64 LocalBusinessFile::count(const char* table)
{
    // A table name cannot be a bound parameter, so it is joined in and quoted, as "groups" is also
    // an SQLite keyword. Soft-deleted rows count too.
    return connection().queryValue(std::string("SELECT COUNT(*) FROM \"") + table + "\"")->integer();
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

}  // namespace orvo::test
