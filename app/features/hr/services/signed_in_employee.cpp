/*
 * Matches the sign-in e-mail from the context against the employees table, and derives sign-in
 * names from employee addresses. The context's e-mail callback may be unset, which counts as no
 * e-mail.
 */
#include "app/features/hr/services/signed_in_employee.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

namespace orvo {

std::optional<QString> SignedInEmployee::employeeId() const
{
    const auto email = context_.signedInEmail ? context_.signedInEmail() : std::nullopt;
    if (!email || email->trimmed().isEmpty()) return std::nullopt;
    try {
        // Compared here, not in SQL: SQLite folds the case of ASCII letters only.
        const QString wanted = email->trimmed().toLower();
        // The loop runs through all the rows instead of stopping at the first match, because a
        // second match must turn the answer into none.
        std::optional<QString> found;
        int matches = 0;
        for (const auto& row : context_.database().connection().query(
                 "SELECT id, email FROM employees WHERE deleted_at IS NULL AND email IS NOT NULL")) {
            if (row.value(QStringLiteral("email")).text().trimmed().toLower() != wanted) continue;
            found = row.value(QStringLiteral("id")).text();
            ++matches;
        }
        return matches == 1 ? found : std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error finding the signed-in employee"), HrServiceContext::safeErrorText(error));
        return std::nullopt;
    }
}

std::optional<QString> SignedInEmployee::signedInEmail() const
{
    auto email = context_.signedInEmail ? context_.signedInEmail() : std::nullopt;
    if (!email || email->trimmed().isEmpty()) return std::nullopt;
    return email->trimmed();
}

// Compares the parts after the first "@" without case. With the sign-in a@B, an employee's c@b
// gives "c", while c@d gives none.
std::optional<QString> SignedInEmployee::signInNameOf(const std::optional<QString>& employeeEmail) const
{
    const auto own = signedInEmail();
    if (!own || !employeeEmail) return std::nullopt;
    const QString domain = own->section(QLatin1Char('@'), 1).toLower();
    const QString address = employeeEmail->trimmed();
    const QString name = address.section(QLatin1Char('@'), 0, 0);
    // An address without "@" has an empty domain part, so a sign-in of that form never yields a
    // name, even for an equal one.
    if (domain.isEmpty() || name.isEmpty() || address.section(QLatin1Char('@'), 1).toLower() != domain)
        return std::nullopt;
    return name;
}

}  // namespace orvo
