// A real business file with a recording sync stub registered, and helpers
// that write students and classes straight into it.
#pragma once

#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/nursery/services/student_profile_service.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

class RecordingSchoolTriggers : public SyncTriggers {
public:
    QStringList calls;
    void triggerContactSync() override { calls << QStringLiteral("contact"); }
    void triggerProductSync() override { calls << QStringLiteral("product"); }
    void triggerInvoiceSync() override { calls << QStringLiteral("invoice"); }
    void triggerSettingsSync() override { calls << QStringLiteral("settings"); }
    void triggerWarehouseSync() override { calls << QStringLiteral("warehouse"); }
    void triggerRecurringPricesSync() override { calls << QStringLiteral("recurringPrices"); }
    void triggerStudentSync() override { calls << QStringLiteral("student"); }
    void triggerStudentNotesSync() override { calls << QStringLiteral("notes"); }
};

class SchoolFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        sl().resetForTesting();
        sl().registerInstanceRef<SyncTriggers>(&triggers);
    }
    void TearDown() override
    {
        sl().resetForTesting();
        db.reset();
    }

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
        db->connection().execute(QStringLiteral("UPDATE %1 SET is_pushed = 1, updated_at = 1000 WHERE id = ?")
                                     .arg(QLatin1String(table))
                                     .toUtf8()
                                     .constData(),
                                 {id});
    }

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    RecordingSchoolTriggers triggers;
};

}  // namespace orvo::test
