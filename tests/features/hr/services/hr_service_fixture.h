// A fresh business file in a temporary folder, a fixed clock and a recorder
// of the commits that ask for a sync (how a write asks); the main user signed in.
#pragma once

#include "app/data/app_database.h"
#include "tests/support/reported_commits.h"
#include "app/data/tables/people_core_tables.h"
#include "base/sqlite/connection.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvo::test {

class HrServiceFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
    }
    void TearDown() override
    {
        bound.reset();
        db.reset();
    }

    // The commits that ask are counted from the first service made: what the
    // test wrote straight into the file before is its setting, not a write.
    [[nodiscard]] HrServiceContext context()
    {
        if (!bound) bound.emplace(&commits);
        HrServiceContext c;
        c.db = db.get();
        c.now = [this] { return now; };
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

    // What a sync run writes (another device's change pulled here): it asks for nothing.
    void pulled(const std::string& sql, const sql::Args& args = {})
    {
        commits.paused = true;
        db->connection().execute(sql, args);
        commits.paused = false;
    }

    [[nodiscard]] qint64 count(const char* table)
    {
        return db->connection().queryValue(std::string("SELECT COUNT(*) FROM ") + table)->integer();
    }

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    sql::DateTime now = sql::DateTime::fromLocal(2026, 6, 15, 12, 0);
    ReportedCommits commits;
    // Commits of this file that asked for a sync since the first service was made.
    int& syncRequests = commits.commits;
    std::optional<SyncTriggers::Scope> bound;
    // The business's main user sits at the desk unless a test says otherwise.
    bool mainUser = true;
};

}  // namespace orvo::test
