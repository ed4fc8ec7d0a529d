// Shared pieces of the school record sync tests: the account with the school
// tables emptied before each test, runs of one registered step on a device,
// and local rows made as the school pages make them (unsent).
#pragma once

#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/table_sync_steps.h"
#include "tests/services/sync/catalogue_test_support.h"

namespace orvo::test {

// Keeps one account for the whole suite and empties the school tables on its server before each
// test. A test puts unsent rows into a device's file or rows straight into the account database,
// runs one registered step on that device, and compares the two sides. Only the server side is
// emptied here: a device file keeps its rows and sync state for as long as the test uses it.
class SchoolSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        // PostgreSQL refuses to truncate a table that others refer to unless they go with it;
        // CASCADE takes those along, so listing order does not matter.
        remoteExec("TRUNCATE public.student_notes, public.students, public.student_groups, public.contacts CASCADE");
    }

    static QString remote(const std::string& sql)
    {
        auto c = account_->connect();
        return queryText(*c, sql);
    }
    static void remoteExec(const std::string& sql)
    {
        auto c = account_->connect();
        execute(*c, sql);
    }
    // One run of the registered step `key` on `d`.
    static void sync(const Device& d, const char* key = "students")
    {
        SyncServiceRegistry registry;
        addTableSyncSteps(registry);
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            SyncStep* step = registry.service(QString::fromLatin1(key));
            // Leaves only the lambda: an unknown key fails the test before the null step is used,
            // but the caller's next lines still run.
            ASSERT_NE(step, nullptr) << key;
            step->pullThenPush({}, {});
        });
    }
    static qint64 addGroup(const Device& d, const QString& name, qint64 updatedAt = nowSecs())
    {
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            db.connection().execute("INSERT INTO student_groups (name, capacity, updated_at, is_pushed) VALUES (?, 12, ?, 0)",
                                    {name, sql::SqlValue(updatedAt)});
            // Read within the same run, since SQLite keeps the last row id per connection.
            id = db.connection().lastInsertRowId();
        });
        return id;
    }
    static qint64 addStudent(const Device& d, const QString& first, const sql::SqlValue& group = {},
                             const sql::SqlValue& parent = {})
    {
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            db.connection().execute(
                "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
                "emergency_contact_name, emergency_contact_phone, class_group_id, parent_contact_id, updated_at, "
                "is_pushed) VALUES (?, 'Haddad', 1420070400, 'Rima', '555', 'Sami', '556', ?, ?, ?, 0)",
                {first, group, parent, sql::SqlValue(nowSecs())});
            id = db.connection().lastInsertRowId();
        });
        return id;
    }
    // The arguments are pasted in as they are: a name holds no single quote, and each extra begins
    // with its own comma, as ", a_column" with ", 7", one value per column. RETURNING gives the
    // caller the new row's key.
    static std::string remoteStudentSql(const std::string& first, const std::string& extraColumns = {},
                                        const std::string& extraValues = {})
    {
        return "INSERT INTO public.students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
               "emergency_contact_name, emergency_contact_phone" +
               extraColumns + ") VALUES ('" + first + "', 'Khoury', '2019-05-01T00:00:00Z', 'Rana', '1', 'Omar', '2'" +
               extraValues + ") RETURNING id";
    }

    inline static CatalogueAccount* account_ = nullptr;
};

}  // namespace orvo::test
