/*
 * Gives a remote test its own main database on the configured PostgreSQL cluster and removes
 * afterwards what the test made there. The constructor creates that database, installs its access
 * functions, narrows its rights and points the current settings at it; the other methods build on
 * this state. Names of databases and roles are gathered in databases_ and roles_, which the
 * destructor drops after it has put the earlier settings back. Administrative work goes through
 * connect(), a superuser session opened anew for each step. A business is built in order:
 * database, role, settings, its account_roles row, then its users.
 */
#include "tests/services/remote/remote_test_env.h"

#include "app/core/app_logger.h"
#include "app/services/remote/owner_maintenance.h"
#include "tests/services/remote/schema_template.h"
#include "tests/support/log_capture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUuid>

#include <gtest/gtest.h>
#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <stdexcept>

namespace orvo::test {

namespace {

// Twelve of the UUID's 32 hex digits tell apart tests that share a cluster: the stem "main" gives
// "t_main_" and 12 digits. They stand last and PostgreSQL cuts identifiers at 63 bytes, so a stem
// of more than 48 bytes would lose some of them.
QString uniqueName(const QString& stem)
{
    return QStringLiteral("t_%1_%2").arg(stem, QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// A role's password stored as a SCRAM secret of few iterations: a client
// derives its key with as many rounds as the secret names, and at the
// server's 4096 that was most of a sanitised test's connecting. The test
// roles' passwords are random and live only as long as their test.
std::string fastScramSecret(const QString& password)
{
    constexpr int iterations = 16;
    // fillRange counts 32-bit words, not bytes: 16 / 4 = 4 words fill the whole salt.
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray key = password.toUtf8();
    const auto hmac = [&](const QByteArray& secret, const QByteArray& data) {
        // Qt takes the message first and the key second, the reverse of this lambda's parameters.
        return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
    };
    // PBKDF2 of one block: the digest is as long as the derived key.
    QByteArray u = hmac(key, salt + QByteArray::fromHex("00000001"));
    QByteArray salted = u;
    // The first round is done above, so this runs 15 more to make the 16 the secret names. Each
    // round hashes the one before it, and `salted` gathers the XOR of them all; a count that
    // differed from the secret's would make the right password fail.
    for (int i = 1; i < iterations; ++i) {
        u = hmac(key, u);
        for (qsizetype b = 0; b < salted.size(); ++b) salted[b] = char(salted[b] ^ u[b]);
    }
    const QByteArray clientKey = hmac(salted, QByteArrayLiteral("Client Key"));
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, QByteArrayLiteral("Server Key"));
    // PostgreSQL knows this form, iterations:salt$StoredKey:ServerKey after the mechanism's name,
    // as a finished secret and stores it unchanged. Any other text it would take for a plain
    // password and hash itself.
    return "SCRAM-SHA-256$" + std::to_string(iterations) + ":" + salt.toBase64().toStdString() + "$" +
           storedKey.toBase64().toStdString() + ":" + serverKey.toBase64().toStdString();
}

}  // namespace

// previousSettings_ is taken before useSettings() replaces the current settings, so the destructor
// has something to go back to.
RemoteTestEnv::RemoteTestEnv() : server_(pgTestServer()), previousSettings_(EnvConfig::current())
{
    if (!server_) {
        // ADD_FAILURE marks the test failed but does not end it: the object lives on with ready()
        // false and an empty mainDb_, and connect() throws.
        ADD_FAILURE() << "no PostgreSQL test cluster configured";
        return;
    }
    mainDb_ = newDatabaseName(QStringLiteral("main"));
    createEmptyDatabase(mainDb_);
    auto main = connectMain();
    pqxx::work tx(*main);
    tx.exec0("CREATE TABLE users (id SERIAL PRIMARY KEY, username TEXT NOT NULL UNIQUE, db_name TEXT, "
             "password_hash TEXT, created_at TIMESTAMPTZ NOT NULL DEFAULT now())");
    installMainAccess(tx);
    tx.commit();
    // The main database's rights as deploy/orvo-server leaves them: closed to
    // every role but the installations' and the businesses' groups, so a test
    // never passes on a right a shipped server does not give.
    auto admin = connect(QStringLiteral("postgres"));
    pqxx::nontransaction rights(*admin);
    const std::string quoted = rights.quote_name(mainDb_.toStdString());
    rights.exec0("REVOKE CONNECT, TEMPORARY ON DATABASE " + quoted + " FROM PUBLIC");
    rights.exec0("GRANT CONNECT ON DATABASE " + quoted + " TO orvo_sign_in, orvo_account");
    // The set-up's default limit (ORVO_MAIN_CONNECTIONS); the deployed-server
    // test compares the two.
    rights.exec0("ALTER DATABASE " + quoted + " CONNECTION LIMIT 40");
    useSettings();
}

RemoteTestEnv::~RemoteTestEnv()
{
    // Comes before the early return, so the settings are restored without a cluster too.
    EnvConfig::setCurrent(previousSettings_);
    if (!server_) return;
    try {
        // The users' own roles the provisioning made in the main database.
        QStringList userRoles;
        {
            // Read before the drops, since user_roles lies in the main database and goes with it.
            // The inner scope closes this connection before that database is dropped.
            auto main = connectMain();
            pqxx::nontransaction tx(*main);
            for (const auto& row : tx.exec("SELECT role_name FROM user_roles")) userRoles << QString::fromUtf8(row[0].c_str());
        }
        // A session cannot drop the database it is connected to, hence "postgres"; and DROP
        // DATABASE refuses to run in a transaction block, hence nontransaction.
        auto admin = connect(QStringLiteral("postgres"));
        pqxx::nontransaction tx(*admin);
        // Databases go before roles: PostgreSQL will not drop a role that still owns something or
        // holds rights in one. FORCE ends sessions a test left open.
        for (const QString& name : databases_)
            tx.exec0("DROP DATABASE IF EXISTS " + tx.quote_name(name.toStdString()) + " WITH (FORCE)");
        // A business's users' group goes before the business's role.
        QStringList groups;
        // A group's name is the business role's plus "_rows". The list also names groups for roles
        // that are no business's; IF EXISTS passes over those.
        for (const QString& role : roles_) groups << role + QStringLiteral("_rows");
        for (const QString& role : userRoles + groups + roles_)
            tx.exec0("DROP ROLE IF EXISTS " + tx.quote_name(role.toStdString()));
    } catch (const std::exception& error) {
        // An exception leaving a destructor would end the whole test program, so it becomes a test
        // failure here.
        ADD_FAILURE() << "cleaning up the test databases: " << error.what();
    }
}

QString RemoteTestEnv::envText() const
{
    // The last four values go in through one arg() call, which replaces them in a single pass: a
    // "%6" inside a password stays as it is.
    return QStringLiteral("DB_HOST=%1\nDB_PORT=%2\nDB_NAME=%3\nDB_USERNAME=%4\nDB_PASSWORD=%5\nDB_SSLROOTCERT=%6\n")
        .arg(server_->host)
        .arg(server_->port)
        .arg(mainDb_, server_->user, server_->password, server_->rootCert);
}

void RemoteTestEnv::useSettings(const QString& extraLines) const
{
    // envText() ends with a newline, so `extraLines` starts on a line of its own.
    EnvConfig::setCurrent(EnvConfig::fromText(envText() + extraLines));
}

// Only reserves the name. It is recorded before any database exists, which the destructor's IF
// EXISTS allows for.
QString RemoteTestEnv::newDatabaseName(const QString& stem)
{
    const QString name = uniqueName(stem);
    databases_ << name;
    return name;
}

// Only the exact value "0" turns the template off; with the variable unset or empty the copy is
// still made.
QString RemoteTestEnv::newCurrentDatabase(const QString& stem)
{
    const QString name = newDatabaseName(stem);
    // ORVO_TEST_SCHEMA_TEMPLATE=0 leaves the database to the first sign-in,
    // to compare the two or to rule the template out.
    if (qEnvironmentVariable("ORVO_TEST_SCHEMA_TEMPLATE") == QLatin1String("0")) return name;
    SchemaTemplate::createDatabase(*server_, envText(), name);
    return name;
}

// Does not record the name: one that did not come from newDatabaseName() needs registerDatabase()
// to be dropped at the end.
void RemoteTestEnv::createEmptyDatabase(const QString& name) const
{
    auto admin = connect(QStringLiteral("postgres"));
    pqxx::nontransaction tx(*admin);
    tx.exec0("CREATE DATABASE " + tx.quote_name(name.toStdString()));
}

void RemoteTestEnv::dropDatabase(const QString& name) const
{
    auto admin = connect(QStringLiteral("postgres"));
    pqxx::nontransaction tx(*admin);
    tx.exec0("DROP DATABASE IF EXISTS " + tx.quote_name(name.toStdString()) + " WITH (FORCE)");
}

bool RemoteTestEnv::databaseExists(const QString& name) const
{
    auto admin = connect(QStringLiteral("postgres"));
    pqxx::work tx(*admin);
    // pg_database is shared by the whole cluster, so the "postgres" session sees the test's
    // databases too. The transaction only reads and is left to roll back.
    return !tx.exec_params("SELECT 1 FROM pg_database WHERE datname = $1", name.toStdString()).empty();
}

std::unique_ptr<pqxx::connection> RemoteTestEnv::connect(const QString& database) const
{
    // A benchmark run without a cluster stops here with the reason, not on a null server.
    if (!server_) throw std::runtime_error("no PostgreSQL test cluster configured (ORVO_TEST_PG_*)");
    return std::make_unique<pqxx::connection>(server_->adminConnectionString(database));
}

// Commits on a connection of its own, so the row is visible to later sessions. An empty `dbName`
// is stored as '' and not as NULL.
void RemoteTestEnv::addUser(const QString& storedName, const QString& passwordHash, const QString& dbName) const
{
    auto main = connectMain();
    pqxx::work tx(*main);
    tx.exec_params("INSERT INTO users (username, password_hash, db_name) VALUES ($1, $2, $3)",
                   storedName.toStdString(), passwordHash.toStdString(), dbName.toStdString());
    tx.commit();
}

QString RemoteTestEnv::storedHash(const QString& storedName) const
{
    auto main = connectMain();
    pqxx::work tx(*main);
    const auto r = tx.exec_params("SELECT password_hash FROM users WHERE username = $1", storedName.toStdString());
    // An unknown user and a NULL hash both come back as an empty string.
    return r.empty() ? QString() : QString::fromUtf8(r[0][0].c_str());
}

// The role joins no group, so it cannot connect to the main database, where the constructor took
// CONNECT from PUBLIC. CREATE ROLE takes no bound parameters, hence the quoting.
QString RemoteTestEnv::newRole(const QString& password)
{
    const QString role = uniqueName(QStringLiteral("role"));
    auto admin = connect(QStringLiteral("postgres"));
    pqxx::nontransaction tx(*admin);
    tx.exec0("CREATE ROLE " + tx.quote_name(role.toStdString()) + " LOGIN PASSWORD " +
             tx.quote(fastScramSecret(password)));
    roles_ << role;
    return role;
}

RemoteTestEnv::Role RemoteTestEnv::newLoginRole()
{
    // The caller gets the plain password, 32 random hex digits, to sign in with; the server is
    // given only the secret derived from it.
    Role role{uniqueName(QStringLiteral("login")), QUuid::createUuid().toString(QUuid::Id128)};
    auto admin = connect(QStringLiteral("postgres"));
    pqxx::nontransaction tx(*admin);
    tx.exec0("CREATE ROLE " + tx.quote_name(role.name.toStdString()) + " LOGIN PASSWORD " +
             tx.quote(fastScramSecret(role.password)) + " IN ROLE orvo_sign_in");
    roles_ << role.name;
    return role;
}

RemoteTestEnv::Role RemoteTestEnv::provisionInstallation()
{
    Role role{uniqueName(QStringLiteral("inst")), QUuid::createUuid().toString(QUuid::Id128)};
    auto main = connectMain();
    pqxx::work tx(*main);
    tx.exec_params("SELECT orvo_provision_installation($1, $2)", role.name.toStdString(), fastScramSecret(role.password));
    tx.commit();
    // Recorded after the commit: if the function fails, the rollback takes the role with it.
    roles_ << role.name;
    return role;
}

RemoteTestEnv::Role RemoteTestEnv::provisionAccount(const QString& dbName)
{
    return makeAccountRole(dbName, false);
}

// The template copy must come before makeAccountRole(), which then hands over its contents instead
// of creating a database. The last two steps act on the role and so need it made first.
RemoteTestEnv::Role RemoteTestEnv::provisionCurrentAccount(const QString& dbName)
{
    if (!databases_.contains(dbName)) databases_ << dbName;
    const bool fromTemplate = qEnvironmentVariable("ORVO_TEST_SCHEMA_TEMPLATE") != QLatin1String("0");
    if (fromTemplate) SchemaTemplate::createDatabase(*server_, envText(), dbName);
    const Role role = makeAccountRole(dbName, fromTemplate);
    keepDatabaseFromUsers(dbName, role);
    maintainAsOwner(dbName, role);
    return role;
}

RemoteTestEnv::Role RemoteTestEnv::makeAccountRole(const QString& dbName, bool databaseExists)
{
    Role role{uniqueName(QStringLiteral("acct_role")), QUuid::createUuid().toString(QUuid::Id128)};
    const std::string roleName = role.name.toStdString();
    {
        auto admin = connect(QStringLiteral("postgres"));
        pqxx::nontransaction tx(*admin);
        tx.exec0("CREATE ROLE " + tx.quote_name(roleName) + " LOGIN PASSWORD " + tx.quote(fastScramSecret(role.password)) +
                 " IN ROLE orvo_account");
        // Recorded at once: these statements run outside a transaction, so a CREATE DATABASE that
        // fails next would not undo the role.
        roles_ << role.name;
        if (!databaseExists)
            tx.exec0("CREATE DATABASE " + tx.quote_name(dbName.toStdString()) + " OWNER " + tx.quote_name(roleName));
        tx.exec0("REVOKE CONNECT, TEMPORARY ON DATABASE " + tx.quote_name(dbName.toStdString()) + " FROM PUBLIC");
        // The sessions a business's users hold together, as orvo-server add-business sets them.
        tx.exec0("ALTER DATABASE " + tx.quote_name(dbName.toStdString()) + " CONNECTION LIMIT 4");
    }
    if (!databases_.contains(dbName)) databases_ << dbName;
    if (databaseExists) {
        // What is in it becomes the business role's, as add-business adopts a database of its name.
        QFile file(QStringLiteral(ORVO_ADOPT_ACCOUNT_SQL));
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " ORVO_ADOPT_ACCOUNT_SQL);
        auto admin = connect(dbName);
        pqxx::work tx(*admin);
        // The `true` limits the setting to this transaction, so the script must run in the same
        // one to read the role's name.
        tx.exec_params("SELECT set_config('orvo.account_role', $1, true)", roleName);
        tx.exec0(file.readAll().toStdString());
        tx.commit();
    }
    applyDatabaseSettings(dbName);
    auto main = connectMain();
    pqxx::work tx(*main);
    // This row holds the plain password, while the role itself was created with the SCRAM secret.
    tx.exec_params("INSERT INTO account_roles (db_name, role_name, role_password) VALUES ($1, $2, $3)",
                   dbName.toStdString(), roleName, role.password.toStdString());
    tx.commit();
    return role;
}

QString RemoteTestEnv::newBusinessWithUser(const QString& stem, const QString& storedName, const QString& passwordHash)
{
    const QString dbName = newDatabaseName(stem);
    (void)provisionCurrentAccount(dbName);
    // The user's row has to be committed before orvo_provision_business_users runs on another
    // connection, or the function would not see it.
    addUser(storedName, passwordHash, dbName);
    {
        auto main = connectMain();
        pqxx::work tx(*main);
        tx.exec_params("SELECT orvo_provision_business_users($1)", dbName.toStdString());
        tx.commit();
    }
    // Replaces the superuser settings the constructor put in place. connect() is unaffected, as it
    // reads server_ and not the current settings; a later useSettings() would bring the superuser
    // back.
    EnvConfig::setCurrent(EnvConfig::fromText(envTextAs(provisionInstallation())));
    return dbName;
}

std::unique_ptr<pqxx::connection> RemoteTestEnv::connectAsOwner(const QString& dbName, const Role& account) const
{
    auto connection = connect(dbName);
    // Outside a transaction SET ROLE lasts for the session; in a pqxx::work left uncommitted it
    // would be rolled back. `tx` ends on return, which leaves the connection free for the caller's
    // own transaction.
    pqxx::nontransaction tx(*connection);
    tx.exec0("SET ROLE " + tx.quote_name(account.name.toStdString()));
    return connection;
}

void RemoteTestEnv::keepDatabaseFromUsers(const QString& dbName, const Role& account) const
{
    QFile file(QStringLiteral(ORVO_ACCOUNT_OWNER_SQL));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " ORVO_ACCOUNT_OWNER_SQL);
    auto admin = connect(dbName);
    pqxx::work tx(*admin);
    tx.exec_params("SELECT set_config('orvo.account_role', $1, true)", account.name.toStdString());
    tx.exec0(file.readAll().toStdString());
    tx.commit();
}

void RemoteTestEnv::maintainAsOwner(const QString& dbName, const Role& account) const
{
    auto admin = connect(dbName);
    // Named so that it lives until run() has returned; an unnamed temporary would be gone before
    // the call.
    const QuietConsole quiet;
    OwnerMaintenance::run(*admin, account.name);
}

// PostgreSQL reads a database's defaults when a session starts, so they reach connections opened
// after this and not those already open.
void RemoteTestEnv::applyDatabaseSettings(const QString& dbName) const
{
    QFile file(QStringLiteral(ORVO_SETTINGS_SQL));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " ORVO_SETTINGS_SQL);
    auto admin = connect(dbName);
    pqxx::nontransaction tx(*admin);
    tx.exec0(file.readAll().toStdString());
}

QString RemoteTestEnv::envTextAs(const Role& role) const
{
    return QStringLiteral("DB_HOST=%1\nDB_PORT=%2\nDB_NAME=%3\nDB_USERNAME=%4\nDB_PASSWORD=%5\nDB_SSLROOTCERT=%6\n")
        .arg(server_->host)
        .arg(server_->port)
        .arg(mainDb_, role.name, role.password, server_->rootCert);
}

// Leaves the commit to the caller; the constructor thereby creates `users` and installs the script
// in one transaction.
void installMainAccess(pqxx::transaction_base& tx)
{
    QFile file(QStringLiteral(ORVO_MAIN_ACCESS_SQL));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " ORVO_MAIN_ACCESS_SQL);
    tx.exec0(file.readAll().toStdString());
}

// Reads only the first column of the first row. It commits, so an INSERT ... RETURNING passed here
// keeps its effect. No row and NULL look the same to the caller.
QString queryText(pqxx::connection& connection, const std::string& sql)
{
    pqxx::work tx(connection);
    const auto r = tx.exec(sql);
    tx.commit();
    return r.empty() || r[0][0].is_null() ? QString() : QString::fromUtf8(r[0][0].c_str());
}

// Stricter than queryText(): exec1 throws unless there is exactly one row, and a NULL throws when
// converted.
long long queryNumber(pqxx::connection& connection, const std::string& sql)
{
    pqxx::work tx(connection);
    const auto r = tx.exec1(sql);
    tx.commit();
    return r[0].as<long long>();
}

// Runs in a transaction, so statements that refuse one, such as CREATE DATABASE, cannot go through
// here. Rows returned are ignored.
void execute(pqxx::connection& connection, const std::string& sql)
{
    pqxx::work tx(connection);
    tx.exec(sql);
    tx.commit();
}

}  // namespace orvo::test
