/*
 * Recognises a refused session by the text of its error and finds the limit to tell the user.
 * Limits read on open connections go into two process-wide maps, one by role and one by database,
 * and `reached` looks up the name found in a later refusal there. One mutex guards both maps, so
 * calls may come from different threads.
 */
#include "app/services/remote/connection_limit.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <pqxx/connection>
#include <pqxx/except>
#include <pqxx/nontransaction>

namespace orvo {

namespace {

struct Known {
    QMutex mutex;
    QHash<QString, int> roles;
    QHash<QString, int> databases;
};

Known& known()
{
    static Known instance;
    return instance;
}

// Takes the lock itself, and the mutex is not recursive, so a caller must not hold it already. The
// figure is copied out before the lock is released.
std::optional<int> knownLimit(const QHash<QString, int>& limits, const QString& name)
{
    QMutexLocker lock(&known().mutex);
    const auto found = limits.constFind(name);
    if (found == limits.constEnd()) return std::nullopt;
    return *found;
}

// A figure of 0 or below removes the entry, so an outdated limit is not told later; PostgreSQL
// uses -1 for "no limit".
void keep(QHash<QString, int>& limits, const QString& name, int limit)
{
    if (name.isEmpty()) return;
    QMutexLocker lock(&known().mutex);
    if (limit > 0) limits.insert(name, limit);
    else limits.remove(name);
}

}  // namespace

std::optional<int> ConnectionLimit::reached(const QString& error, int fallback)
{
    // PostgreSQL's texts for a refused session (SQLSTATE 53300 at connect).
    static const QRegularExpression kServer(
        QStringLiteral("too many connections for (role|database) \"([^\"]+)\""),
        QRegularExpression::CaseInsensitiveOption);
    // Matches the text `englishMessage` builds, so an error already put into those words still
    // gives its figure: "(limit 4)" gives 4. Change the two together.
    static const QRegularExpression kOwn(QStringLiteral("Too many devices are signed in .*\\(limit (\\d+)\\)"));
    if (const auto own = kOwn.match(error); own.hasMatch()) return own.captured(1).toInt();
    if (const auto server = kServer.match(error); server.hasMatch()) {
        // With 3 kept for role "shop", a refusal naming that role gives 3; for a name not kept it
        // gives `fallback`.
        const bool role = server.captured(1).compare(QLatin1String("role"), Qt::CaseInsensitive) == 0;
        const auto limit = knownLimit(role ? known().roles : known().databases, server.captured(2));
        return limit.value_or(fallback);
    }
    // Catches the same refusal when no quoted role or database name follows.
    if (error.contains(QLatin1String("too many connections for"), Qt::CaseInsensitive)) return fallback;
    return std::nullopt;
}

QString ConnectionLimit::englishMessage(int limit)
{
    return QStringLiteral("Too many devices are signed in for this business right now (limit %1); try again in a minute")
        .arg(limit);
}

// Both statements return role, database, role limit and database limit in this order, which
// `noteLimits` reads by position.
const char* ConnectionLimit::limitsStatement(bool mainDatabase)
{
    return mainDatabase ? "SELECT session_user::text, current_database()::text, l.role_limit, l.database_limit "
                          "FROM orvo_session_limit() l"
                        : "SELECT session_user::text, current_database()::text, "
                          "(SELECT rolconnlimit FROM pg_roles WHERE rolname = session_user), "
                          "(SELECT datconnlimit FROM pg_database WHERE datname = current_database())";
}

void ConnectionLimit::noteLimits(const pqxx::result& rows)
{
    try {
        if (rows.empty() || rows.columns() < 4) return;
        // A null limit reads as -1, which forgets the entry.
        noteRoleLimit(QString::fromUtf8(rows[0][0].c_str()), rows[0][2].as<int>(-1));
        noteDatabaseLimit(QString::fromUtf8(rows[0][1].c_str()), rows[0][3].as<int>(-1));
    } catch (const std::exception&) {
        // Not the figures asked for: what was known stays.
    }
}

void ConnectionLimit::noteLimitsOf(pqxx::connection& connection, bool mainDatabase)
{
    try {
        // Needs a connection with no other transaction open; otherwise libpqxx throws, the handler
        // below swallows it and nothing is read.
        pqxx::nontransaction tx(connection);
        noteLimits(tx.exec(limitsStatement(mainDatabase)));
    } catch (const std::exception&) {
        // A server without the function (set up before it) or a closed
        // catalogue: a later refusal tells the provisioning's figure.
    }
}

void ConnectionLimit::noteRoleLimit(const QString& role, int limit)
{
    keep(known().roles, role, limit);
}

void ConnectionLimit::noteDatabaseLimit(const QString& database, int limit)
{
    keep(known().databases, database, limit);
}

void ConnectionLimit::forgetForTesting()
{
    QMutexLocker lock(&known().mutex);
    known().roles.clear();
    known().databases.clear();
}

}  // namespace orvo
