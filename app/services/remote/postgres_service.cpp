#include "app/services/remote/postgres_service.h"

#include "app/core/utf8.h"
#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/services/remote/remote_text.h"
#include "app/services/remote/connection_limit.h"
#include "app/services/remote/named_query.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/schema_migrator.h"

#include <QDateTime>
#include <QThread>

#include <pqxx/result>
#include <pqxx/connection>
#include <pqxx/except>
#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <stdexcept>
#include <utility>

namespace orvo {

namespace {

using utf8::s;

// The account role's password never reaches a log line, whoever logs an error text.
void maskAccountPassword(const std::optional<PostgresService::AccountCredentials>& account)
{
    AppLogger::maskValues(QStringLiteral("account"), account ? QStringList{account->password} : QStringList{});
}

constexpr int kBusyRetries = 3;
constexpr unsigned long kBusyPauseMs = 200;

const QString kAuthFailed = QStringLiteral("Authentication failed. Please try again.");
const QString kCertificateRefused = QStringLiteral("The server's certificate could not be verified");

struct UserRow {
    QVariant id;
    QString username;
    QString dbName;
    std::optional<PostgresService::AccountCredentials> account;
};

std::optional<PasswordHasher::ProofParameters> proofParameters(pqxx::dbtransaction& tx, const QString& storedName)
{
    const pqxx::result rows =
        NamedQuery(s("SELECT form, iterations, salt, hash_bytes FROM orvo_sign_in_params(@username)"))
            .bind(s("username"), storedName)
            .exec(tx);
    if (rows.empty()) return std::nullopt;
    PasswordHasher::ProofParameters parameters;
    parameters.form = QString::fromUtf8(rows[0][0].c_str());
    parameters.iterations = rows[0][1].is_null() ? 0 : rows[0][1].as<int>();
    parameters.saltBase64 = rows[0][2].is_null() ? QString() : QString::fromUtf8(rows[0][2].c_str());
    parameters.hashBytes = rows[0][3].is_null() ? 0 : rows[0][3].as<int>();
    return parameters;
}

// The user's message while the server makes this name or address wait.
std::optional<QString> throttled(const PasswordHasher::ProofParameters& parameters)
{
    const int seconds = qMax(1, parameters.iterations);
    // "busy": this address's counts were held by another transaction past the retries.
    if (parameters.form == QLatin1String("waiting") || parameters.form == QLatin1String("busy"))
        return s("Too many failed sign-in attempts. Try again in %1 seconds.").arg(seconds);
    if (parameters.form == QLatin1String("locked"))
        return s("Too many failed sign-in attempts. Signing in is locked for %1 minutes.").arg((seconds + 59) / 60);
    return std::nullopt;
}

std::optional<UserRow> signIn(pqxx::dbtransaction& tx, const QString& storedName, const QString& proof)
{
    const pqxx::result rows = NamedQuery(s("SELECT id, username, db_name, account_role, account_password "
                                           "FROM orvo_sign_in(@username, @proof)"))
                                  .bind(s("username"), storedName)
                                  .bind(s("proof"), proof)
                                  .exec(tx);
    if (rows.empty()) return std::nullopt;
    const pqxx::row row = rows[0];
    if (row[2].is_null()) throw std::runtime_error("the users row has no database name");
    UserRow user;
    user.id = remote_text::keyValue(row[0]);
    user.username = QString::fromUtf8(row[1].c_str());
    user.dbName = QString::fromUtf8(row[2].c_str());
    if (!row[3].is_null() && !row[4].is_null())
        user.account = PostgresService::AccountCredentials{user.dbName, QString::fromUtf8(row[3].c_str()),
                                                           QString::fromUtf8(row[4].c_str())};
    return user;
}

// Rewrites an older stored hash in the current slow form after it matched;
// the server writes it only while it is still the hash that matched, so a
// password changed meanwhile on another device stays. A failure keeps the old one.
void upgradeStoredHash(pqxx::connection& connection, const QString& storedName, const QString& proof,
                       const QString& password)
{
    try {
        // The rewrite proves the password again, so it begins an attempt of its own.
        const auto parameters = PostgresService::beginAttempt(connection, storedName);
        if (!parameters || throttled(*parameters)) return;
        pqxx::work tx(connection);
        const pqxx::result updated = NamedQuery(s("SELECT orvo_replace_password(@username, @proof, @newHash)"))
                                         .bind(s("username"), storedName)
                                         .bind(s("proof"), proof)
                                         .bind(s("newHash"), PasswordHasher::hash(password))
                                         .exec(tx);
        tx.commit();
        if (updated.empty() || !updated[0][0].as<bool>()) {
            AppLogger::i(s("The stored password hash changed meanwhile; kept it for user: ") + storedName);
            return;
        }
        AppLogger::i(s("Upgraded the stored password hash of user: ") + storedName);
    } catch (const std::exception& error) {
        AppLogger::w(s("Could not upgrade the stored password hash: ") + PostgresService::redactedError(error));
    }
}

}  // namespace

std::optional<PasswordHasher::ProofParameters> PostgresService::beginAttempt(pqxx::connection& connection,
                                                                            const QString& storedName)
{
    // Another transaction of this address holding its counts is told as
    // "busy"; a sign-in of ours holds them for milliseconds, so a few short
    // retries get through.
    for (int attempt = 0;; ++attempt) {
        pqxx::work tx(connection);
        auto parameters = proofParameters(tx, storedName);
        tx.commit();
        if (!parameters || parameters->form != QLatin1String("busy") || attempt == kBusyRetries) return parameters;
        QThread::msleep(kBusyPauseMs);
    }
}

std::optional<QString> PostgresService::throttledMessage(const PasswordHasher::ProofParameters& parameters)
{
    return throttled(parameters);
}

PostgresService& PostgresService::instance()
{
    static PostgresService* service = new PostgresService();  // never destroyed
    return *service;
}

std::optional<QString> PostgresService::username() const
{
    QMutexLocker lock(&mutex_);
    return username_;
}

std::optional<QString> PostgresService::dbname() const
{
    QMutexLocker lock(&mutex_);
    return dbname_;
}

void PostgresService::setSignedIn(const QString& username, const QString& dbName)
{
    QMutexLocker lock(&mutex_);
    username_ = username;
    dbname_ = dbName;
}

void PostgresService::restoreSignedIn(const QString& username, const QString& dbName)
{
    setSignedIn(username, dbName);
}

void PostgresService::logout()
{
    QMutexLocker lock(&mutex_);
    username_.reset();
    dbname_.reset();
    account_.reset();
    maskAccountPassword(account_);
}

QString PostgresService::redactedError(const std::exception& error)
{
    QString text = PgConnectionSettings::redact(EnvConfig::current(), QString::fromUtf8(error.what()));
    if (const auto account = instance().accountCredentials(); account && account->password.size() >= 3)
        text.replace(account->password, QStringLiteral("****"));
    return text;
}

bool PostgresService::isValidDatabaseName(const QString& dbName)
{
    const QByteArray bytes = dbName.toUtf8();
    if (bytes.isEmpty() || bytes.size() > 63) return false;
    for (const QChar c : dbName) {
        if (c.category() == QChar::Other_Control) return false;
    }
    return true;
}

PgConnectionSettings PostgresService::mainSettings() const
{
    PgConnectionSettings settings = PgConnectionSettings::fromConfig(EnvConfig::current());
    if (const int seconds = connectTimeoutForTesting_.load(); seconds > 0) settings.setConnectTimeoutSeconds(seconds);
    return settings;
}

std::unique_ptr<pqxx::connection> PostgresService::openMainConnection() const
{
    auto connection = connectMain();
    setUpMain(*connection);
    AppLogger::i(s("Created fresh main PostgreSQL connection"));
    return connection;
}

std::unique_ptr<pqxx::connection> PostgresService::connectMain() const
{
    return mainSettings().connect();
}

void PostgresService::setUpMain(pqxx::connection& connection) const
{
    // The login role's own limit, for a sign-in refused later because every
    // seat is taken: read in the session set-up's round trip.
    const PgConnectionSettings settings = mainSettings();
    settings.setUp(connection, settings.sessionCheck(), ConnectionLimit::limitsStatement(true), &ConnectionLimit::noteLimits);
}

std::optional<PostgresService::AccountCredentials> PostgresService::accountCredentials() const
{
    QMutexLocker lock(&mutex_);
    return account_;
}

void PostgresService::setAccountCredentials(const AccountCredentials& credentials)
{
    QMutexLocker lock(&mutex_);
    account_ = credentials;
    maskAccountPassword(account_);
}

PgConnectionSettings PostgresService::accountSettings(const QString& dbName) const
{
    PgConnectionSettings settings = PgConnectionSettings::fromConfig(EnvConfig::current(), dbName);
    if (const int seconds = connectTimeoutForTesting_.load(); seconds > 0) settings.setConnectTimeoutSeconds(seconds);
    // Without an own role (an account provisioned before roles) the file's
    // role is the one the server said to use.
    if (const auto account = accountCredentials(); account && account->dbName == dbName)
        settings.setCredentials(account->role, account->password);
    return settings;
}

std::unique_ptr<pqxx::connection> PostgresService::openMainConnectionAsAccount() const
{
    PgConnectionSettings settings = PgConnectionSettings::fromConfig(EnvConfig::current());
    if (const int seconds = connectTimeoutForTesting_.load(); seconds > 0) settings.setConnectTimeoutSeconds(seconds);
    if (const auto account = accountCredentials(); account && account->dbName == dbname())
        settings.setCredentials(account->role, account->password);
    return settings.open();
}

std::unique_ptr<pqxx::connection> PostgresService::getUserConnection(const QString& dbName) const
{
    if (dbName.isEmpty()) throw std::invalid_argument("no account database name");
    auto connection = accountSettings(dbName).open();
    PgConnectionSettings::actAsDatabaseOwner(*connection);
    PgConnectionSettings::endTableLockHolders(*connection);
    ConnectionLimit::noteLimitsOf(*connection, false);
    AppLogger::i(s("Connected to user database: ") + dbName);
    return connection;
}

AuthResult PostgresService::authenticateUserWithDetails(const QString& username, const QString& password,
                                                        const LoginStatusCallback& onLoginStatus, AccountSetup setup)
{
    const QString storedName = kUserPrefix + username;  // as typed: no trimming, no case change
    try {
        UserRow user;
        {
            auto connection = openMainConnection();
            // The attempt is counted in a transaction of its own: the server
            // looks at a proof only for an attempt already committed.
            const auto parameters = beginAttempt(*connection, storedName);
            if (!parameters) return AuthResult::failure(s("Username not found"));
            if (const auto wait = throttled(*parameters)) return AuthResult::failure(*wait);
            const auto proof = PasswordHasher::proof(password, *parameters);
            std::optional<UserRow> found;
            if (proof) {
                pqxx::work tx(*connection);
                found = signIn(tx, storedName, *proof);
                tx.commit();
            }
            if (!found) return AuthResult::failure(s("Password incorrect"));
            user = *found;
            if (PasswordHasher::needsUpgrade(*parameters)) upgradeStoredHash(*connection, storedName, *proof, password);
        }
        // Every later connection to the account database is made with its own
        // role; a sign-in that fails after this point leaves the one before.
        std::optional<AccountCredentials> previous;
        {
            QMutexLocker lock(&mutex_);
            previous = std::exchange(account_, user.account);
            maskAccountPassword(account_);
        }
        struct Restore {
            PostgresService& service;
            std::optional<AccountCredentials> previous;
            bool keep = false;
            ~Restore()
            {
                if (keep) return;
                QMutexLocker lock(&service.mutex_);
                service.account_ = previous;
                maskAccountPassword(service.account_);
            }
        } restore{*this, std::move(previous)};
        if (setup == AccountSetup::full) {
            if (!checkDatabaseExists(user.dbName)) {
                AppLogger::w(s("User database missing during login. Attempting to recreate..."));
                if (!recreateUserDatabase(user.dbName))
                    return AuthResult::failure(
                        s("User database is missing and could not be recreated. Please contact support."));
                AppLogger::i(s("User database recreated successfully during login"));
            }
            if (onLoginStatus) onLoginStatus(s("migration"));
            runSchemaMigrations(user.dbName);
            if (onLoginStatus) onLoginStatus(std::nullopt);
        }

        setSignedIn(username, user.dbName);
        restore.keep = true;
        return AuthResult::succeeded(QVariantMap{
            {s("id"), user.id},
            {s("username"), user.username},
            {s("db_name"), user.dbName},
            {s("created_at"), QDateTime::currentDateTime()},
        });
    } catch (const TlsSettingsError& error) {
        // A setting the rules refuse (a TLS mode that does not verify the
        // server): the user is told which key, never shown "try again".
        AppLogger::e(s("Authentication failed: the server settings are refused"), redactedError(error));
        return AuthResult::failure(s("The server settings are refused: ") + QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
        const QString reason = redactedError(error);
        AppLogger::e(s("Authentication failed"), reason);
        if (PgConnectionSettings::isCertificateRefusal(reason)) return AuthResult::failure(kCertificateRefused);
        // Only a standby answered (a replica named first, a primary not promoted yet): not a wrong password.
        if (PgConnectionSettings::isReadOnlyRefusal(reason))
            return AuthResult::failure(PgConnectionSettings::kReadOnlyMessage);
        // A session limit reached is not a wrong password: the user is told the limit.
        if (const auto limit = ConnectionLimit::reached(reason, ConnectionLimit::kInstallationSessions))
            return AuthResult::failure(ConnectionLimit::englishMessage(*limit));
        return AuthResult::failure(kAuthFailed);
    }
}

bool PostgresService::checkUserExists(const QString& username) const
{
    try {
        auto connection = openMainConnection();
        pqxx::work tx(*connection);
        const pqxx::result rows =
            NamedQuery(s("SELECT orvo_user_exists(@username)")).bind(s("username"), kUserPrefix + username).exec(tx);
        return !rows.empty() && rows[0][0].as<bool>();
    } catch (const std::exception& error) {
        AppLogger::e(s("Error checking user existence"), redactedError(error));
        return false;
    }
}

bool PostgresService::checkDatabaseExists(const QString& dbName) const
{
    try {
        auto connection = openMainConnection();
        pqxx::work tx(*connection);
        return !NamedQuery(s("SELECT 1 FROM pg_database WHERE datname = @dbname")).bind(s("dbname"), dbName).exec(tx).empty();
    } catch (const pqxx::insufficient_privilege&) {
        // A server that keeps database names from the login role: connecting
        // to the account's database tells whether it is there.
        // Only "does not exist" says it is missing; any other refusal (a
        // pooler's own, a limit, a time-out) says nothing about it, and read
        // as "there" it let a sign-in go on to a database nobody could open.
        try {
            (void)accountSettings(dbName).open();
            return true;
        } catch (const std::exception& error) {
            if (QString::fromUtf8(error.what()).contains(QStringLiteral("does not exist"))) return false;
            throw;
        }
    } catch (const std::exception& error) {
        AppLogger::e(s("Error checking database existence"), redactedError(error));
        return false;
    }
}

bool PostgresService::recreateUserDatabase(const QString& dbName) const
{
    AppLogger::i(s("Recreating user database: ") + dbName);
    try {
        if (checkDatabaseExists(dbName)) {
            AppLogger::i(s("Database already exists: ") + dbName);
            return true;
        }
        createUserDatabase(dbName);
        AppLogger::i(s("Successfully recreated database: ") + dbName);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(s("Failed to recreate user database: ") + dbName, redactedError(error));
        return false;
    }
}

void PostgresService::createUserDatabase(const QString& dbName) const
{
    try {
        if (!isValidDatabaseName(dbName)) throw std::invalid_argument("not a valid database name");
        {
            // CREATE DATABASE cannot run in a transaction, so no lock of a
            // transaction can guard it: the server's own uniqueness of names
            // does. Of two devices' first sign-ins one makes it, the other is
            // told it exists and goes on.
            auto main = openMainConnection();
            pqxx::nontransaction tx(*main);
            // CREATE DATABASE takes no parameters: the client library quotes the name.
            // An account with its own role gets its database owned by it, closed to others.
            const auto account = accountCredentials();
            const bool owned = account && account->dbName == dbName;
            bool made = true;
            const std::string quoted = tx.quote_name(dbName.toStdString());
            try {
                tx.exec0("CREATE DATABASE " + quoted +
                         (owned ? " OWNER " + tx.quote_name(account->role.toStdString()) : std::string()));
            } catch (const pqxx::insufficient_privilege&) {
                throw;
            } catch (const pqxx::sql_error&) {
                // Made meanwhile by another device's first sign-in (42P04, or
                // a unique violation at the same moment); anything else stands.
                if (!checkDatabaseExists(dbName)) throw;
                AppLogger::i(s("Database was made meanwhile: ") + dbName);
                made = false;
            }
            if (made) {
                try {
                    // Closed to every other role before anything else, so a
                    // failure below never leaves it open.
                    if (owned) {
                        tx.exec0("REVOKE CONNECT, TEMPORARY ON DATABASE " + quoted + " FROM PUBLIC");
                        // A REVOKE without the right only warns: what counts is the database's own list.
                        if (tx.exec_params1("SELECT has_database_privilege('public', $1, 'CONNECT, TEMPORARY')",
                                            dbName.toStdString())[0]
                                .as<bool>())
                            throw std::runtime_error("the new database could not be closed to other roles");
                    }
                    // The settings every session relies on become the database's
                    // own, so a pooler's server connections start with them.
                    tx.exec0(PgConnectionSettings::databaseDefaultsStatements(quoted));
                } catch (const std::exception& error) {
                    // Nothing is in it yet: a database half made is dropped, so
                    // the next sign-in makes it whole. One a session already
                    // opened stays, and the failure is told all the same.
                    AppLogger::e(s("Could not finish the new database; dropping it"), redactedError(error));
                    try {
                        // As its owner: a creator may make a database for a role
                        // without holding that role's rights.
                        if (owned) tx.exec0("SET ROLE " + tx.quote_name(account->role.toStdString()));
                        tx.exec0("DROP DATABASE IF EXISTS " + quoted);
                    } catch (const std::exception& dropError) {
                        AppLogger::e(s("Could not drop the half-made database: ") + dbName, redactedError(dropError));
                    }
                    throw;
                }
                AppLogger::i(s("Created database: ") + dbName);
            }
        }
        // The schema's own lock orders this creation with any other device's
        // sign-in maintenance of the new database.
        auto account = getUserConnection(dbName);
        SchemaMigrator().bringUpToDate(*account);
        AppLogger::i(s("Created schema for database: ") + dbName);
    } catch (const std::exception& error) {
        AppLogger::e(s("Failed to create user database"), redactedError(error));
        throw;
    }
}

void PostgresService::runSchemaMigrations(const QString& dbName) const
{
    AppLogger::i(s("=== CHECKING SCHEMA MIGRATIONS FOR ") + dbName + s(" ==="));
    try {
        auto connection = getUserConnection(dbName);
        SchemaMigrator().bringUpToDate(*connection);
        AppLogger::i(s("=== SCHEMA MIGRATIONS COMPLETED ==="));
    } catch (const std::exception& error) {
        AppLogger::e(s("Error running schema migrations"), redactedError(error));
        AppLogger::w(s("Continuing with authentication despite migration failure"));
    }
}

}  // namespace orvo
