#include "app/features/pos/services/student_customer_profiles.h"

#include "app/core/app_logger.h"
#include "app/core/sync_triggers.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"

#include <QUuid>

namespace orvo {

std::vector<db::Student> StudentCustomerProfiles::unlinkedStudents() const
{
    try {
        return db_.students().select(
            QStringLiteral("WHERE deleted_at IS NULL AND (contact_id IS NULL OR contact_id = '') ORDER BY first_name"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting unlinked students"), error);
        return {};
    }
}

std::vector<db::Student> StudentCustomerProfiles::matching(const std::vector<db::Student>& students,
                                                           const QString& query)
{
    const QString q = query.toLower();
    std::vector<db::Student> found;
    for (const auto& s : students) {
        const QString first = s.firstName.toLower();
        const QString last = s.lastName.toLower();
        if (first.contains(q) || last.contains(q) || (first + QLatin1Char(' ') + last).contains(q)) found.push_back(s);
    }
    return found;
}

Contact StudentCustomerProfiles::createCustomerFromStudent(qint64 studentId)
{
    Contact contact;
    {
        sql::Transaction tx(db_.connection());
        const auto student = db_.students().findByKey(studentId);
        if (!student || student->deletedAt) {
            throw BusinessRuleError(
                QStringLiteral("Student with ID %1 not found or has been deleted").arg(studentId));
        }
        if (student->contactId && !student->contactId->isEmpty()) {
            throw BusinessRuleError(
                QStringLiteral("Student %1 is already linked to contact %2").arg(studentId).arg(*student->contactId));
        }
        contact.name = student->firstName + QLatin1Char(' ') + student->lastName;
        contact.type = QStringLiteral("individual");
        contact.isCustomer = true;
        contact.updatedAt = QDateTime::currentDateTime();
        contact.id = ContactDataService(db_).addContact(contact);
        db_.connection().execute("UPDATE students SET contact_id = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                                 {*contact.id, QDateTime::currentSecsSinceEpoch(), studentId});
        tx.commit();
    }
    AppLogger::i(QStringLiteral("Successfully created contact %1 from student %2").arg(*contact.id).arg(studentId));
    if (auto stored = ContactDataService(db_).loadContact(*contact.id)) return *stored;
    return contact;
}

}  // namespace orvo
