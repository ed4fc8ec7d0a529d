/*
 * Changes account passwords on the PostgreSQL server and answers who shares and who owns an
 * account database. A password change counts an attempt, proves the current password and replaces
 * the hash in one statement; when the commit's answer is lost, a second connection finds out which
 * password the server now holds. Exceptions from the server work are caught here, logged in
 * redacted form and turned into a result or an empty list. Ownership needs no query, as it is read
 * from the database name by plain string functions. The PostgresService methods at the end pass
 * their own database and user names to these static functions.
 */
#include "app/services/remote/account_administration.h"

#include "app/core/utf8.h"
#include "app/core/app_logger.h"
#include "app/services/remote/remote_text.h"
#include "app/services/remote/named_query.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"

#include <QThread>

#include <pqxx/except>
#include <pqxx/result>
#include <pqxx/connection>
#include <pqxx/transaction>

namespace orvo {

namespace {

using utf8::s;

ChangePasswordResult notChanged()
{
    return ChangePasswordResult::failure(s("Failed to change password. Please try again."));
}

// A null becomes an invalid QVariant. The cases are PostgreSQL type OIDs: the integer types widen
// to qlonglong, and other types, such as a timestamp, stay the text the server sent.
QVariant fieldValue(const pqxx::field& field)
{
    if (field.is_null()) return {};
    switch (field.type()) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
        return QVariant::fromValue(field.as<qlonglong>());
    default: return QString::fromUtf8(field.c_str());
    }
}

}  // namespace

// Runs after changePassword's commit went unanswered. It waits for the cut session to leave, then
// tries the new password as a sign-in would: a match means the change was taken. Whatever prevents
// asking (the session lingers, the attempt is throttled, an exception) gives unconfirmed() instead
// of a plain failure, because the old password may already be gone.
ChangePasswordResult AccountAdministration::confirmLostChange(const PostgresService& service, const QString& storedName,
                                                               int session, const QString& newPassword)
{
    try {
        auto connection = service.openMainConnection();
        // The cut session's transaction is settled, committed or rolled back,
        // only once the session is gone; asked earlier the server tells the old state.
        bool gone = false;
        // Counts the sleeps, not the time the queries take: with 15000 and 100 it asks at most 151
        // times, at 0, 100 and so on up to 15000.
        for (int waited = 0; !gone && waited <= kLostSessionWaitMs; waited += kLostSessionPollMs) {
            // A new transaction for each poll, because PostgreSQL keeps its activity snapshot
            // until the transaction ends and a single long one would go on showing the session.
            // The loop's scope also closes it before the next opens, as libpqxx allows one at a
            // time on a connection.
            pqxx::work tx(*connection);
            gone = tx.exec_params("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", session)[0][0].as<int>() == 0;
            tx.commit();
            if (!gone) QThread::msleep(kLostSessionPollMs);
        }
        if (!gone) return ChangePasswordResult::unconfirmed();
        // Asked afresh instead of reusing changePassword's parameters, since a change that was
        // taken has replaced the hash.
        const auto parameters = PostgresService::beginAttempt(*connection, storedName);
        if (!parameters || PostgresService::throttledMessage(*parameters)) return ChangePasswordResult::unconfirmed();
        const auto proof = PasswordHasher::proof(newPassword, *parameters);
        if (!proof) return notChanged();
        pqxx::work tx(*connection);
        const pqxx::result rows = NamedQuery(s("SELECT count(*) FROM orvo_sign_in(@username, @proof)"))
                                      .bind(s("username"), storedName)
                                      .bind(s("proof"), *proof)
                                      .exec(tx);
        tx.commit();
        if (rows.empty() || rows[0][0].as<int>() == 0) {
            AppLogger::i(s("The lost password change was not taken by the server"));
            return notChanged();
        }
        AppLogger::i(s("The lost password change was taken by the server for user: ") + storedName);
        return ChangePasswordResult::succeeded();
    } catch (const std::exception& error) {
        AppLogger::w(s("Could not ask whether the password change was taken: ") + PostgresService::redactedError(error));
        return ChangePasswordResult::unconfirmed();
    }
}

ChangePasswordResult AccountAdministration::changePassword(const PostgresService& service, const QString& username,
                                                           const QString& currentPassword, const QString& newPassword)
{
    const QString stored = PostgresService::kUserPrefix + username;
    try {
        auto connection = service.openMainConnection();
        // A proof is checked only for an attempt counted in an earlier transaction.
        const auto parameters = PostgresService::beginAttempt(*connection, stored);
        // No parameters means the server knows no such user; this ends before any password is
        // hashed.
        if (!parameters) return ChangePasswordResult::failure(s("User not found"));
        if (const auto wait = PostgresService::throttledMessage(*parameters)) return ChangePasswordResult::failure(*wait);
        const auto proof = PasswordHasher::proof(currentPassword, *parameters);
        if (!proof) return ChangePasswordResult::failure(s("Current password is incorrect"));
        // The server checks the proof against the hash it holds now and writes in
        // the same statement, so a concurrent change is not overwritten.
        pqxx::work tx(*connection);
        const pqxx::result changed = NamedQuery(s("SELECT orvo_replace_password(@username, @proof, @newHash)"))
                                         .bind(s("username"), stored)
                                         .bind(s("proof"), *proof)
                                         .bind(s("newHash"), PasswordHasher::hash(newPassword))
                                         .exec(tx);
        // Read while the connection is still alive: after a loss libpq has no backend pid to give,
        // and confirmLostChange needs it to find the session.
        const int session = connection->backendpid();
        // An inner try for the commit alone: in_doubt_error is a std::exception too, so the outer
        // handler would report a failed change although the server may have made it.
        try {
            tx.commit();
        } catch (const pqxx::in_doubt_error& lost) {
            // The server may have taken it: what it holds now is the answer.
            AppLogger::w(s("The password change's commit went unanswered: ") + PostgresService::redactedError(lost));
            return confirmLostChange(service, stored, session, newPassword);
        }
        // False means the proof did not match the hash held at that moment, for instance because
        // another device changed the password after beginAttempt.
        if (changed.empty() || !changed[0][0].as<bool>())
            return ChangePasswordResult::failure(s("Current password is incorrect"));
        AppLogger::i(s("Password changed successfully for user: ") + username);
        return ChangePasswordResult::succeeded();
    } catch (const std::exception& error) {
        AppLogger::e(s("Error changing password in PostgreSQL"), PostgresService::redactedError(error));
        return notChanged();
    }
}

// A failure gives an empty list as well, so a caller cannot tell it from a database without users;
// only the log shows the difference. Rows gathered before the failure are dropped.
QList<QVariantMap> AccountAdministration::usersOfDatabase(const PostgresService& service, const QString& dbName)
{
    QList<QVariantMap> users;
    try {
        // Asked as the account's own role: the server lists only its own users.
        auto connection = service.openMainConnectionAsAccount();
        pqxx::work tx(*connection);
        const pqxx::result rows =
            NamedQuery(s("SELECT id, username, created_at FROM orvo_account_users(@dbname)")).bind(s("dbname"), dbName).exec(tx);
        tx.commit();
        // A libpqxx result holds its rows on the client, so they can be read after the commit.
        for (const auto& row : rows) {
            users << QVariantMap{
                {s("id"), remote_text::keyValue(row[0])},
                {s("username"), withoutUserPrefix(QString::fromUtf8(row[1].c_str()))},
                {s("created_at"), fieldValue(row[2])},
            };
        }
    } catch (const std::exception& error) {
        AppLogger::e(s("Error fetching users in same database"), PostgresService::redactedError(error));
        return {};
    }
    return users;
}

// Strips one prefix at most, and both are five characters long, hence mid(5): "real_shop" gives
// "shop", "test_real_shop" gives "real_shop".
QString AccountAdministration::withoutUserPrefix(const QString& name)
{
    if (name.startsWith(QLatin1String("test_")) || name.startsWith(QLatin1String("real_"))) return name.mid(5);
    return name;
}

std::optional<QString> AccountAdministration::ownerName(const QString& dbName)
{
    static const QString suffix = QStringLiteral("_db");
    for (const QString& prefix : {QStringLiteral("test_user_"), QStringLiteral("real_user_")}) {
        // The size test stops prefix and suffix from sharing an underscore: "real_user_db" has 12
        // characters, fewer than 10 + 3, and is refused. "real_user_shop_db" has 17, so mid(10, 4)
        // gives "shop".
        if (dbName.startsWith(prefix) && dbName.endsWith(suffix) && dbName.size() >= prefix.size() + suffix.size())
            return dbName.mid(prefix.size(), dbName.size() - prefix.size() - suffix.size());
    }
    return std::nullopt;
}

// False when there is no database name or it has no owner form. The user name may come with or
// without its prefix; the comparison is case-sensitive.
bool AccountAdministration::isOwner(const std::optional<QString>& dbName, const QString& username)
{
    if (!dbName) return false;
    const auto owner = ownerName(*dbName);
    return owner && withoutUserPrefix(username) == *owner;
}

// The service's account questions, answered by the rules above.
ChangePasswordResult PostgresService::changePassword(const QString& username, const QString& currentPassword,
                                                     const QString& newPassword) const
{
    return AccountAdministration::changePassword(*this, username, currentPassword, newPassword);
}

QList<QVariantMap> PostgresService::getUsersInSameDatabase() const
{
    const auto db = dbname();
    if (!db) return {};
    return AccountAdministration::usersOfDatabase(*this, *db);
}

bool PostgresService::isMainUser() const
{
    const auto name = username();
    return name && AccountAdministration::isOwner(dbname(), *name);
}

bool PostgresService::isUserMainUser(const QString& username) const
{
    return AccountAdministration::isOwner(dbname(), username);
}

}  // namespace orvo
