/*
 * Builds the context the people services share from a signed-in session, works out the sign-in
 * e-mail, and turns exceptions into text for the log or for the user.
 */
#include "app/features/hr/services/hr_service_context.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"
#include "app/services/sync/auto_sync_service.h"

namespace orvo {

HrServiceContext HrServiceContext::forSession(const UserSession& session, const QString& emailDomain,
                                              std::function<bool()> isMainUser)
{
    const auto file = session.part<AppDatabase>();
    if (!file) throw NoOpenDatabaseError();
    HrServiceContext context;
    // The context keeps a bare pointer, so the database must outlive it and its copies.
    context.db = file.get();
    context.now = [] { return sql::DateTime::currentDateTime(); };
    context.signedInEmail = [email = signInEmail(session.username(), emailDomain)] { return email; };
    context.isMainUser = std::move(isMainUser);
    return context;
}

// Both parts are trimmed first. A blank name, or a plain name with a blank domain, gives none.
std::optional<QString> HrServiceContext::signInEmail(const QString& username, const QString& emailDomain)
{
    const QString name = username.trimmed();
    if (name.isEmpty()) return std::nullopt;
    // A user name that is already an address is signed in with as it is.
    if (name.contains(QLatin1Char('@'))) return name;
    const QString domain = emailDomain.trimmed();
    if (domain.isEmpty()) return std::nullopt;
    return name + QLatin1Char('@') + domain;
}

QString HrServiceContext::databasePath() const
{
    return db->connection().path();
}

// Only the listed types have their own message or a set phrase; a new exception type is logged as
// "unexpected failure" until it is added here.
QString HrServiceContext::safeErrorText(const std::exception& error)
{
    // SQLite's messages name tables and columns only; the layer's own checks
    // quote the refused row, which may hold a person's details.
    if (dynamic_cast<const sql::SqlError*>(&error)) return QString::fromUtf8(error.what());
    if (dynamic_cast<const sql::InvalidDataError*>(&error)) return QStringLiteral("invalid data refused");
    if (dynamic_cast<const sql::MappingError*>(&error)) return QStringLiteral("unreadable stored row");
    if (dynamic_cast<const HrRuleError*>(&error)) return QString::fromUtf8(error.what());
    if (dynamic_cast<const NoOpenDatabaseError*>(&error)) return QString::fromUtf8(error.what());
    return QStringLiteral("unexpected failure");
}

// Other messages come back whole and may quote a refused row, so this text is for the page and
// safeErrorText for the log.
QString HrServiceContext::userErrorText(const std::exception& error)
{
    QString text = QString::fromUtf8(error.what());
    if (dynamic_cast<const sql::SqlError*>(&error)) {
        // "disk I/O error (code 10" is cut at position 14, leaving "disk I/O error". Without the
        // marker indexOf gives -1 and the text stays whole.
        const qsizetype code = text.indexOf(QStringLiteral(" (code "));
        if (code > 0) text.truncate(code);
    }
    return text;
}

}  // namespace orvo
