// A business file with the rows the employee screens read: contacts,
// students, units, leave requests, documents. Raw rows keep the tests to the
// columns that matter.
#pragma once

#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/people_core_tables.h"
#include "base/sqlite/connection.h"
#include "base/workers/worker_pool.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <QThreadPool>

namespace orvo::test {

class EmployeesFixture : public HrServiceFixture {
public:
    // Pages read on workers over the file; none may outlive the test's folder.
    void TearDown() override
    {
        orvo::workerPool()->waitForDone();
        HrServiceFixture::TearDown();
    }
    void addContact(const QString& id, const QString& name, bool customer = false, bool vendor = false,
                    std::optional<QString> phone = std::nullopt, std::optional<QString> email = std::nullopt,
                    bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO contacts (id, name, phone_number, email, is_customer, is_vendor, updated_at, deleted_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {id, name, sql::SqlValue(phone), sql::SqlValue(email), customer, vendor, now,
             deleted ? sql::SqlValue(now) : sql::SqlValue()});
    }
    void addStudent(const QString& contactId, bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, contact_id, updated_at, deleted_at) "
            "VALUES ('S', 'T', 0, 'P', '1', 'E', '2', ?, ?, ?)",
            {contactId, now, deleted ? sql::SqlValue(now) : sql::SqlValue()});
    }
    void addUnit(const QString& id, const QString& name)
    {
        db->connection().execute(
            "INSERT INTO organizational_units (id, name, type, updated_at) VALUES (?, ?, 'department', ?)",
            {id, name, now});
    }
    // The leave type "t" the leave requests of the tests name.
    void addLeaveType()
    {
        db->connection().execute("INSERT INTO leave_types (id, code, name) VALUES ('t', 'T', 'Annual')");
    }
    // An employee tied to a contact and a department.
    void addStaff(const QString& id, const QString& lastName, std::optional<QString> contactId,
                  std::optional<QString> departmentId = std::nullopt, bool deleted = false)
    {
        addEmployee(id, lastName, QStringLiteral("active"), std::nullopt, deleted);
        db->connection().execute("UPDATE employees SET contact_id = ?, department_id = ? WHERE id = ?",
                                 {sql::SqlValue(contactId), sql::SqlValue(departmentId), id});
    }
};

}  // namespace orvo::test
