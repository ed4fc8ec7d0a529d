// A real business file with a recording sync stub registered, and helpers
// that write students and classes straight into it.
#pragma once

#include "app/core/service_locator.h"
#include "tests/support/reported_commits.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/nursery/services/student_profile_service.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvo::test {

// Gives each test its own database file and its own record of requested syncs, as GoogleTest
// builds a new fixture object for every test.
class SchoolFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        // Clears the service locator before the stub is bound, so that a registration left by an
        // earlier test cannot take part.
        sl().resetForTesting();
        bound.emplace(&triggers);
    }
    void TearDown() override
    {
        // Takes down in the reverse order of use: the locator first, then the stub's registration,
        // and the database last.
        sl().resetForTesting();
        bound.reset();
        db.reset();
    }

    // Only a starting point: tests change the copy they get before storing it.
    static NewStudent ann()
    {
        NewStudent s;
        s.firstName = QStringLiteral("Ann");
        s.lastName = QStringLiteral("Smith");
        s.dateOfBirth = sql::DateTime::fromLocal(2020, 5, 1);
        s.parentName = QStringLiteral("Mary Smith");
        s.parentPhone = QStringLiteral("555-0100");
        s.emergencyContactName = QStringLiteral("Tom Smith");
        s.emergencyContactPhone = QStringLiteral("555-0101");
        return s;
    }

    // Stamps the row as pushed long ago, so a later write shows.
    void markPushed(const char* table, qint64 id) const
    {
        // A table name cannot be a bound parameter in SQL, so it is put into the text, while the
        // id is bound.
        db->connection().execute(QStringLiteral("UPDATE %1 SET is_pushed = 1, updated_at = 1000 WHERE id = ?")
                                     .arg(QLatin1String(table))
                                     .toUtf8()
                                     .constData(),
                                 {id});
    }

    // Declared before db so that it is destroyed after it, and the folder outlives the open file.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    ReportedCommits triggers;
    // Optional because it begins in SetUp and ends in TearDown. It refers to triggers, so it must
    // stay declared after it.
    std::optional<SyncTriggers::Scope> bound;
};

}  // namespace orvo::test
