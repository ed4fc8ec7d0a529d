// A business database file in a temporary folder with every table and index
// of the schema entity list created and foreign keys enforced, plus a few
// parent rows that the table tests of the catalogue, contacts and planning
// tables refer to. One per test; the folder goes with it.
#pragma once

#include "app/data/tables/app_database_base.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace orvo::test {

class LocalBusinessFile {
public:
    LocalBusinessFile();

    [[nodiscard]] db::AppDatabaseBase& db() { return *db_; }
    [[nodiscard]] sql::Connection& connection() { return db_->connection(); }

    // Parent rows with the least the tables ask for; each returns its key.
    QString addProduct(const QString& id, const std::optional<QString>& barcode = std::nullopt);
    QString addContact(const QString& id);
    qint64 addGroup(const QString& name);
    qint64 addStudentGroup(const QString& name);
    qint64 addStudent(const QString& firstName);
    qint64 addCalendar(const QString& name);
    qint64 addTask(const QString& title);
    QString addAttributeGroup(const QString& id);

    [[nodiscard]] qint64 count(const char* table);

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::AppDatabaseBase> db_;
};

// The current time in whole seconds, for checking "now" defaults.
[[nodiscard]] qint64 nowSeconds();

}  // namespace orvo::test
