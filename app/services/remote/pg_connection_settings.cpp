#include "app/services/remote/pg_connection_settings.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/services/remote/remote_text.h"
#include "app/services/remote/worker_crypto_state.h"

#include <QFileInfo>
#include <QStringList>

#include <openssl/x509.h>

#include <atomic>

#include <pqxx/connection>
#include <pqxx/nontransaction>
#include <pqxx/result>
#include <pqxx/except>
#include <pqxx/field>

namespace orvo {

namespace {

// The deployment keys that may hold a secret (DESIGN.md "Configuration").
const QStringList kKnownKeys = {
    QStringLiteral("DB_PASSWORD"),
    QStringLiteral("POSTGRES_PASSWORD"),
    QStringLiteral("SUPABASE_ANON_KEY"),
    QStringLiteral("SUPABASE_SERVICE_ROLE_KEY"),
};

// Shorter values would mask ordinary words of an error text.
constexpr int kMinRedactedLength = 3;

QStringList secretsOf(const EnvConfig& config)
{
    QStringList secrets;
    for (const QString& key : kKnownKeys) {
        if (EnvConfig::isSecretKey(key) && config.value(key).size() >= kMinRedactedLength)
            secrets << config.value(key);
    }
    return secrets;
}

QString masked(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets) text.replace(secret, QStringLiteral("****"));
    return text;
}

const QStringList kSslModes = {QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

QString required(const EnvConfig& config, const QString& key)
{
    if (!config.contains(key)) throw RemoteSettingsError("missing setting " + key.toStdString());
    return config.value(key);
}

// A libpq keyword value: single-quoted, with backslash and quote escaped.
std::string quoted(const QString& value)
{
    std::string out = "'";
    for (const char c : value.toStdString()) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// libpq reads an empty host, or one naming a folder ("/...") or an abstract
// socket ("@..."), as a local socket, where it ignores sslmode: the password
// would go to whoever made that socket, unverified. Every host of a list counts.
QStringList checkedHosts(const QString& value)
{
    QStringList hosts;
    for (const QString& one : value.split(QLatin1Char(','))) {
        const QString h = one.trimmed();
        if (h.isEmpty() || h.startsWith(QLatin1Char('/')) || h.startsWith(QLatin1Char('@')))
            throw TlsSettingsError("DB_HOST must name a server reached over TCP; a local socket is not verified by TLS");
        hosts << h;
    }
    return hosts;
}

// One port for every host, or one for each, in the same order (as libpq pairs them).
QList<int> checkedPorts(const QString& value, qsizetype hosts)
{
    QList<int> ports;
    for (const QString& one : value.split(QLatin1Char(','))) {
        bool ok = false;
        const int port = one.trimmed().toInt(&ok, 10);
        if (!ok || port <= 0 || port > 65535) throw RemoteSettingsError("DB_PORT is not a port number");
        ports << port;
    }
    if (ports.size() == 1) return QList<int>(hosts, ports.first());
    if (ports.size() != hosts)
        throw RemoteSettingsError("DB_PORT must name one port, or one for each host of DB_HOST in the same order");
    return ports;
}

// Without DB_SSLROOTCERT a hosted server is verified against the system's
// authorities (libpq would look only in the home folder).
QString systemRootCertificates()
{
    const QString path = QString::fromLocal8Bit(X509_get_default_cert_file());
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace

PgConnectionSettings PgConnectionSettings::fromConfig(const EnvConfig& config, const QString& database)
{
    if (!config.contains(QStringLiteral("DB_HOST")) && config.sourcePath().isEmpty())
        throw RemoteSettingsError("the environment file is not loaded");
    PgConnectionSettings s;
    s.secrets_ = secretsOf(config);
    s.hosts_ = checkedHosts(required(config, QStringLiteral("DB_HOST")));
    s.ports_ = checkedPorts(required(config, QStringLiteral("DB_PORT")), s.hosts_.size());
    s.database_ = database.isEmpty() ? required(config, QStringLiteral("DB_NAME")) : database;
    s.user_ = required(config, QStringLiteral("DB_USERNAME"));
    s.password_ = required(config, QStringLiteral("DB_PASSWORD"));
    s.sslMode_ = checkedSslMode(config);
    s.sslRootCert_ = config.value(QStringLiteral("DB_SSLROOTCERT")).trimmed();
    // verify-full against the system's authorities still checks the name.
    if (s.sslRootCert_.isEmpty()) s.sslRootCert_ = systemRootCertificates();
    return s;
}

QString PgConnectionSettings::checkedSslMode(const EnvConfig& config)
{
    QString mode = config.value(QStringLiteral("DB_SSLMODE")).trimmed();
    if (mode.isEmpty()) mode = kDefaultSslMode;
    if (!kSslModes.contains(mode)) throw TlsSettingsError("DB_SSLMODE must be require, verify-ca or verify-full");
    // A mode that does not check the server's name would hand the passwords
    // to any computer posing as the server: refused, whatever else the file says.
    if (mode != kDefaultSslMode)
        throw TlsSettingsError("DB_SSLMODE " + mode.toStdString() +
                               " does not verify the server's name; only verify-full is accepted");
    return mode;
}

bool PgConnectionSettings::isCertificateRefusal(const QString& error)
{
    // libpq's texts for a server that is not the one the settings vouch for.
    static const QStringList kMarks = {
        QStringLiteral("certificate verify failed"),   QStringLiteral("does not match host name"),
        QStringLiteral("root certificate file"),        QStringLiteral("could not get server's host name from server certificate"),
        QStringLiteral("server does not support SSL"),  QStringLiteral("certificate has expired"),
        QStringLiteral("self-signed certificate"),      QStringLiteral("self signed certificate"),
    };
    for (const QString& mark : kMarks)
        if (error.contains(mark, Qt::CaseInsensitive)) return true;
    return false;
}

bool PgConnectionSettings::isReadOnlyRefusal(const QString& error)
{
    // libpq's answer when target_session_attrs finds no writable host, and the
    // server's own for a write reaching a standby or a read-only session.
    static const QStringList kMarks = {
        QStringLiteral("session is read-only"),
        QStringLiteral("server is in hot standby mode"),
        QStringLiteral("read-only transaction"),
        QStringLiteral("recovery is in progress"),
    };
    for (const QString& mark : kMarks)
        if (error.contains(mark, Qt::CaseInsensitive)) return true;
    return false;
}

void PgConnectionSettings::setCredentials(const QString& user, const QString& password)
{
    user_ = user;
    password_ = password;
    if (password.size() >= kMinRedactedLength) secrets_ << password;
}

std::string PgConnectionSettings::connectionString(int hostIndex) const
{
    // Only parameters every pooler passes on: the session's settings follow
    // as statements once connected (sessionStatements).
    QStringList hosts = hosts_;
    QStringList ports;
    for (const int port : ports_) ports << QString::number(port);
    if (hostIndex >= 0 && hostIndex < hosts.size()) {
        hosts = QStringList{hosts_.at(hostIndex)};
        ports = QStringList{ports.at(hostIndex)};
    }
    std::string text = "host=" + quoted(hosts.join(QLatin1Char(','))) + " port=" +
                       ports.join(QLatin1Char(',')).toStdString() + " dbname=" + quoted(database_) +
                       " user=" + quoted(user_) + " password=" + quoted(password_) + " sslmode=" + quoted(sslMode_);
    if (!sslRootCert_.isEmpty()) text += " sslrootcert=" + quoted(sslRootCert_);
    // Per host: libpq moves on to the next one named when it runs out.
    text += " connect_timeout=" + std::to_string(connectTimeoutSeconds_);
    // Of a primary and its replicas, only the one that takes writes: a standby
    // answering first would fail every write as a wrong password or a bad row.
    // "primary" rather than "read-write": a role's or database's read-only
    // default is no refusal here, since the session sets it off (applySession).
    text += " target_session_attrs='primary'";
    text += " keepalives=1 keepalives_idle=" + std::to_string(kKeepaliveIdleSeconds) +
            " keepalives_interval=" + std::to_string(kKeepaliveIntervalSeconds) +
            " keepalives_count=" + std::to_string(kKeepaliveCount) +
            " tcp_user_timeout=" + std::to_string(kTcpUserTimeoutMs);
    text += " client_encoding='UTF8' gssencmode='disable' application_name='orvo'";
    return text;
}

std::vector<PgConnectionSettings::SessionSetting> PgConnectionSettings::sessionSettings() const
{
    // Every setting how this program reads and writes depends on, so that a
    // default a role or database holder set (read-only, an empty search path,
    // another date style, a tiny time-out) changes nothing here. A lock wait
    // ends after kLockTimeoutMs (the next connection ends a table lock a user
    // holds, endTableLockHolders); the connection may rest between runs.
    return {
        {"default_transaction_read_only", "off"},
        {"default_transaction_isolation", "read committed"},
        {"search_path", "public"},
        {"datestyle", "ISO, MDY"},
        {"intervalstyle", "postgres"},
        {"timezone", "UTC"},
        {"standard_conforming_strings", "on"},
        {"bytea_output", "hex"},
        {"synchronous_commit", "on"},
        {"row_security", "on"},
        {"lock_timeout", std::to_string(kLockTimeoutMs)},
        {"idle_session_timeout", "0"},
        {"statement_timeout", std::to_string(statementTimeoutMs_), true},
        {"idle_in_transaction_session_timeout", std::to_string(kIdleInTransactionTimeoutMs), true},
    };
}

std::string PgConnectionSettings::sessionStatements(int statementTimeoutMs)
{
    PgConnectionSettings settings;
    settings.setStatementTimeoutMs(statementTimeoutMs);
    return settings.sessionStatements();
}

std::string PgConnectionSettings::sessionStatements() const
{
    std::string text;
    for (const SessionSetting& setting : sessionSettings())
        text += std::string(text.empty() ? "" : "; ") + "SET " + setting.name + " = '" + setting.value + "'";
    return text;
}

std::string PgConnectionSettings::sessionCheck() const
{
    // One statement string, one round trip and one transaction: a role's tiny
    // idle limit gets no pause to end the session in, and its tiny time-outs
    // do not apply (the local limits end with the transaction). The session's
    // own value is its reset value; set_config keeps a changed one for the
    // session. The values are the program's own constants, never input.
    std::string wanted;
    int rank = 0;
    for (const SessionSetting& setting : sessionSettings())
        wanted += std::string(wanted.empty() ? "" : ", ") + "(" + std::to_string(++rank) + ", '" + setting.name +
                  "', '" + setting.value + "', " + (setting.atLeast ? "true" : "false") + ")";
    return "SET LOCAL statement_timeout = '" + std::to_string(kStatementTimeoutMs) + "'; SET LOCAL lock_timeout = 0; "
        "SELECT w.name, set_config(w.name, w.value, false) FROM (VALUES " + wanted + ") AS w(rank, name, value, at_least) "
        "LEFT JOIN pg_settings s ON lower(s.name) = w.name "
        // A longer limit holds too; 0 (none) does not, where a limit is asked.
        "WHERE NOT CASE WHEN w.at_least AND s.reset_val ~ '^[0-9]+$' "
        "THEN s.reset_val <> '0' AND s.reset_val::bigint >= w.value::bigint "
        "ELSE s.reset_val IS NOT DISTINCT FROM w.value END ORDER BY w.rank";
}

namespace {
std::atomic<long long> sessionsSetUp{0};
}  // namespace

long long PgConnectionSettings::sessionsStarted()
{
    return sessionsSetUp.load();
}

std::vector<std::string> PgConnectionSettings::applySession(pqxx::connection& connection, const std::string& check) const
{
    ++sessionsSetUp;
    pqxx::nontransaction tx(connection);
    const auto rows = tx.exec(check.empty() ? sessionCheck() : check);
    std::vector<std::string> differing;
    for (const auto& row : rows) differing.emplace_back(row[0].c_str());
    return differing;
}

pqxx::result PgConnectionSettings::applySessionThen(pqxx::connection& connection, const std::string& check,
                                                   const std::string& then) const
{
    ++sessionsSetUp;
    pqxx::nontransaction tx(connection);
    return tx.exec((check.empty() ? sessionCheck() : check) + "; " + then);
}

std::string PgConnectionSettings::databaseDefaultsStatements(const std::string& quotedDatabase)
{
    std::string text;
    for (const SessionSetting& setting : PgConnectionSettings().sessionSettings()) {
        if (!text.empty()) text += "; ";
        text += "ALTER DATABASE " + quotedDatabase + " SET " + setting.name + " = '" + setting.value + "'";
    }
    return text;
}

const char* PgConnectionSettings::actAsDatabaseOwnerStatement()
{
    // The business's role owns the database, or (once the database itself is
    // kept from its users) its public schema.
    return "WITH business AS ("
           " SELECT 1 AS rank, d.datdba AS oid FROM pg_database d WHERE d.datname = current_database()"
           " UNION ALL SELECT 2, n.nspowner FROM pg_namespace n WHERE n.nspname = 'public')"
           " SELECT set_config('role', o.rolname, false) FROM ("
           " SELECT b.oid FROM business b JOIN pg_roles r ON r.oid = b.oid"
           " WHERE r.rolname NOT IN ('orvo_database_owner', 'pg_database_owner') ORDER BY b.rank LIMIT 1) w"
           " JOIN pg_roles o ON o.oid = w.oid"
           " WHERE o.rolname <> current_user AND pg_has_role(session_user, o.oid, 'MEMBER')";
}

void PgConnectionSettings::actAsDatabaseOwner(pqxx::connection& connection)
{
    pqxx::nontransaction tx(connection);
    tx.exec(actAsDatabaseOwnerStatement());
}

const char* PgConnectionSettings::endTableLockHoldersStatement()
{
    // The administrator's step installs the function (deploy/postgres/account_owner.sql);
    // a database without it is left as it is.
    return "DO $$ BEGIN IF to_regprocedure('orvo_warden.end_lock_holders()') IS NOT NULL "
           "AND has_function_privilege('orvo_warden.end_lock_holders()', 'EXECUTE') THEN "
           "PERFORM orvo_warden.end_lock_holders(); END IF; END $$";
}

void PgConnectionSettings::endTableLockHolders(pqxx::connection& connection)
{
    pqxx::nontransaction tx(connection);
    tx.exec0(endTableLockHoldersStatement());
}

std::unique_ptr<pqxx::connection> PgConnectionSettings::connectWritable() const
{
    if (hosts_.size() <= 1) return std::make_unique<pqxx::connection>(connectionString());
    std::string failures;
    bool readOnly = true;
    for (int i = 0; i < hosts_.size(); ++i) {
        try {
            return std::make_unique<pqxx::connection>(connectionString(i));
        } catch (const pqxx::broken_connection& error) {
            const QString text = QString::fromUtf8(error.what()).trimmed();
            readOnly = readOnly && isReadOnlyRefusal(text);
            failures += (failures.empty() ? "" : "; ") + text.toStdString();
        }
    }
    // Each host's own reason; "read-only" only when every one said so.
    if (readOnly) throw pqxx::broken_connection(failures);
    QString mixed = QString::fromStdString(failures);
    mixed.replace(QStringLiteral("session is read-only"), QStringLiteral("a standby"));
    mixed.replace(QStringLiteral("server is in hot standby mode"), QStringLiteral("a standby"));
    throw pqxx::broken_connection(mixed.toStdString());
}

std::unique_ptr<pqxx::connection> PgConnectionSettings::open() const
{
    return openThen({}, {});
}

std::unique_ptr<pqxx::connection> PgConnectionSettings::openThen(
    const std::string& then, const std::function<void(const pqxx::result&)>& take) const
{
    // Made before connecting: nothing keeps the new session waiting.
    const std::string check = sessionCheck();
    auto connection = connect();
    setUp(*connection, check, then, take);
    return connection;
}

std::unique_ptr<pqxx::connection> PgConnectionSettings::connect() const
{
    releaseCryptoStateWhenThreadFinishes();
    try {
        return connectWritable();
    } catch (const pqxx::broken_connection& error) {
        refused(error);
    }
}

void PgConnectionSettings::setUp(pqxx::connection& connection, const std::string& check, const std::string& then,
                                 const std::function<void(const pqxx::result&)>& take) const
{
    releaseCryptoStateWhenThreadFinishes();
    try {
        if (then.empty()) {
            applySession(connection, check);
            return;
        }
        std::optional<pqxx::result> rows;
        try {
            rows = applySessionThen(connection, check, then);
        } catch (const pqxx::sql_error&) {
            // One implicit transaction: the refused statement took the
            // session's settings back with it.
        }
        if (rows) {
            if (take) take(*rows);
        } else {
            applySession(connection, check);
        }
    } catch (const pqxx::broken_connection& error) {
        refused(error);
    }
}

void PgConnectionSettings::refused(const pqxx::broken_connection& error) const
{
    const QString text = redact(QString::fromUtf8(error.what()));
    if (isReadOnlyRefusal(text)) throw ReadOnlyServerError((kReadOnlyMessage + QStringLiteral(" (") + text.trimmed() + QLatin1Char(')')).toStdString());
    throw pqxx::broken_connection(text.toStdString());
}

QString PgConnectionSettings::redact(const QString& text) const { return masked(text, secrets_); }

QString PgConnectionSettings::redact(const EnvConfig& config, const QString& text)
{
    return masked(text, secretsOf(config));
}

}  // namespace orvo

namespace orvo::remote_text {

QString describe(const std::exception& error)
{
    return PgConnectionSettings::redact(EnvConfig::current(), QString::fromUtf8(error.what()));
}

QVariant keyValue(const pqxx::field& field)
{
    if (field.is_null()) return {};
    const QString text = QString::fromUtf8(field.c_str());
    bool number = false;
    const qlonglong value = text.toLongLong(&number);
    return number ? QVariant::fromValue(value) : QVariant(text);
}

}  // namespace orvo::remote_text
