/*
 * Lists students that have no contact yet, narrows that list by typed text and turns a chosen
 * student into a customer contact. Reads go through the students table of `db_`, the search works
 * on rows already fetched, and ContactRoleLinkingService writes the contact.
 */
#include "app/features/pos/services/student_customer_profiles.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "app/models/business_rule_error.h"

namespace orvo {

std::vector<db::Student> StudentCustomerProfiles::unlinkedStudents() const
{
    try {
        // An empty contact_id counts as unlinked just as NULL does.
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
        // An empty query is contained in every name, so it keeps the whole list. The joined form
        // lets "ann le" find Ann Lee, which neither name alone would.
        if (first.contains(q) || last.contains(q) || (first + QLatin1Char(' ') + last).contains(q)) found.push_back(s);
    }
    return found;
}

Contact StudentCustomerProfiles::createCustomerFromStudent(qint64 studentId)
{
    // The contacts' own linking: one transaction for the contact and its link,
    // and the contact and student syncs asked once it is stored.
    const auto row = db_.students().findByKey(studentId);
    // A row marked deleted is refused like a missing one, before anything is written.
    if (!row || row->deletedAt)
        throw BusinessRuleError(QStringLiteral("Student with ID %1 not found or has been deleted").arg(studentId));
    return ContactRoleLinkingService(db_).createContactFromStudent(ContactRoleLinkingService::toStudent(*row));
}

}  // namespace orvo
