// Customer profiles for the school's students, as the till's customer
// picker offers them: the students without a linked contact, and turning
// one into a customer contact linked to the student. The contact and the
// link are written in one transaction, so a failed link leaves no stray
// contact. Used on the database's thread.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/school_tables.h"
#include "app/models/contact.h"

#include <QString>

#include <vector>

namespace orvo {

class AppDatabase;

class StudentCustomerProfiles {
public:
    explicit StudentCustomerProfiles(AppDatabase& db) : db_(db) {}

    // Live students with no linked contact, by first name; empty on a read failure (logged).
    [[nodiscard]] std::vector<db::Student> unlinkedStudents() const;
    // Those of them whose first name, last name or "first last" contains
    // `query` in any letter case, in the same order.
    [[nodiscard]] static std::vector<db::Student> matching(const std::vector<db::Student>& students,
                                                          const QString& query);
    // A customer contact named "<first> <last>", linked to the student, as
    // stored. Throws BusinessRuleError when the student is gone or already
    // linked; nothing is stored then.
    Contact createCustomerFromStudent(qint64 studentId);

private:
    AppDatabase& db_;
};

}  // namespace orvo
