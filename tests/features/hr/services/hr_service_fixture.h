// A fresh business file in a temporary folder, a fixed clock and a recorder
// of the sync requests the people services make; the main user signed in.
#pragma once

#include "app/data/app_database.h"
#include "app/data/tables/people_core_tables.h"
#include "base/sqlite/connection.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

class HrServiceFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
    }
    void TearDown() override { db.reset(); }

    [[nodiscard]] HrServiceContext context()
    {
        HrServiceContext c;
        c.db = db.get();
        c.now = [this] { return now; };
        c.requestSync = [this] { ++syncRequests; };
        c.isMainUser = [this] { return mainUser; };
        return c;
    }

    // A stored employee with the fields the lists look at.
    void addEmployee(const QString& id, const QString& lastName, const QString& status = QStringLiteral("active"),
                     std::optional<sql::DateTime> hireDate = std::nullopt, bool deleted = false)
    {
        auto row = db::EmployeesCompanion::insert(id, QStringLiteral("F") + id, lastName);
        row.employmentStatus = status;
        row.hireDate = hireDate;
        row.updatedAt = now;
        if (deleted) row.deletedAt = std::optional<sql::DateTime>(now);
        db->employees().insert(row);
    }

    [[nodiscard]] qint64 count(const char* table)
    {
        return db->connection().queryValue(std::string("SELECT COUNT(*) FROM ") + table)->integer();
    }

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    sql::DateTime now = sql::DateTime::fromLocal(2026, 6, 15, 12, 0);
    int syncRequests = 0;
    // The business's main user sits at the desk unless a test says otherwise.
    bool mainUser = true;
};

}  // namespace orvo::test
