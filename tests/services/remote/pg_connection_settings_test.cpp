/*
 * Checks how the DB_* lines of an environment text become libpq connection settings, and what a
 * session looks like once it is opened with them. Some tests are pure text work: they pass an
 * EnvConfig to fromConfig and search the connection string, or catch the exception that refuses
 * the text. Others start a RemoteTestEnv, whose ready() must hold first, connect to a real server
 * and read the session's values back from it. Role defaults are changed on a separate connection
 * before the tested one opens, because PostgreSQL applies them only when a session starts.
 */
#include "app/services/remote/pg_connection_settings.h"

#include "tests/services/remote/remote_test_env.h"

#include <QFileInfo>

#include <optional>

#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <pqxx/nontransaction>
#include <pqxx/transaction>

using orvo::EnvConfig;
using orvo::PgConnectionSettings;
using orvo::RemoteSettingsError;

namespace {

// The text ends in a newline so that a test can append further keys directly. Other tests cut or
// replace exact pieces of it, such as DB_HOST=db.example or DB_PORT=5432 with its newline.
// QString's replace and remove do nothing when the piece is not found, so a value changed here
// without changing them would leave those cases running on unaltered settings.
const QString kBase = QStringLiteral("DB_HOST=db.example\nDB_PORT=5432\nDB_NAME=main\nDB_USERNAME=app\n"
                                     "DB_PASSWORD=s3cr3t-pw\n");

TEST(PgConnectionSettings, TlsAndTimeoutsAreAlwaysAsked)
{
    const auto settings = PgConnectionSettings::fromConfig(EnvConfig::fromText(kBase));
    const std::string text = settings.connectionString();
    // The parts are looked up one by one, so their order is left free. The quotes belong to the
    // match: text values are expected in single quotes, numbers bare. The failure message goes
    // through redact() first, since the connection string holds the password.
    for (const char* part : {"host='db.example'", "port=5432", "dbname='main'", "sslmode='verify-full'",
                             "connect_timeout=5", "target_session_attrs='primary'", "keepalives=1",
                             "client_encoding='UTF8'"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << settings.redact(QString::fromStdString(text)).toStdString();
    // A pooler refuses the `options` startup parameter: the session's settings are statements.
    EXPECT_EQ(text.find("options"), std::string::npos) << text;
    // PostgreSQL reads a bare statement_timeout as milliseconds, so 300000 is five minutes; the
    // tests that ask a live session for the setting get the same value back as 5min.
    EXPECT_NE(settings.sessionStatements().find("SET statement_timeout = '300000'"), std::string::npos);
    // Without a root certificate named, the system's authorities verify the server.
    EXPECT_FALSE(settings.sslRootCert().isEmpty());
    // The path of the system's authorities differs between machines, so the string is compared
    // with what the getter reports instead of with a fixed path.
    EXPECT_NE(text.find("sslrootcert='" + settings.sslRootCert().toStdString() + "'"), std::string::npos);

    // The second argument wins over DB_NAME: the text still says main, yet the settings lead to
    // real_user_a_db. The host and the login stay those of the text.
    const auto account = PgConnectionSettings::fromConfig(
        EnvConfig::fromText(kBase + QStringLiteral("DB_SSLMODE=verify-full\nDB_SSLROOTCERT=/etc/ca.pem\n")),
        QStringLiteral("real_user_a_db"));
    EXPECT_EQ(account.database(), QStringLiteral("real_user_a_db"));
    // One search over both keywords also fixes their order and the single blank between them.
    EXPECT_NE(account.connectionString().find("sslmode='verify-full' sslrootcert='/etc/ca.pem'"), std::string::npos);
}

// DB_HOST may list a primary and its replicas; DB_PORT names one port for all
// of them or one each, paired in order as libpq pairs them.
TEST(PgConnectionSettings, HostListsAndTheirPorts)
{
    struct Case {
        const char* host;
        const char* port;
        const char* expected;  // in the connection string; empty: refused
    };
    // Two hosts with the one port 5432 give port=5432,5432, while "5432, 6432" loses its blank and
    // is paired one to one. A number of ports that is neither one nor the number of hosts is
    // refused, as three for two hosts or two for one. An empty item after a trailing comma is
    // refused on either side. The expected strings end in a blank so that port=5432 cannot match
    // the beginning of a longer list.
    const Case cases[] = {
        {"db.example", "5432", "host='db.example' port=5432 "},
        {"primary.example, replica.example", "5432", "host='primary.example,replica.example' port=5432,5432 "},
        {"primary.example,replica.example", "5432, 6432", "host='primary.example,replica.example' port=5432,6432 "},
        {"primary.example,replica.example", "5432,6432,7432", ""},
        {"db.example", "5432,6432", ""},
        {"primary.example,replica.example", "5432,", ""},
        {"primary.example,", "5432", ""},
    };
    for (const Case& c : cases) {
        const QString text = QStringLiteral("DB_HOST=%1\nDB_PORT=%2\nDB_NAME=main\nDB_USERNAME=app\nDB_PASSWORD=pw1\n")
                                 .arg(QString::fromLatin1(c.host), QString::fromLatin1(c.port));
        try {
            const auto settings = PgConnectionSettings::fromConfig(EnvConfig::fromText(text));
            EXPECT_NE(settings.connectionString().find(c.expected), std::string::npos)
                << c.host << " / " << c.port << ": " << settings.connectionString();
            // Searching for an empty string succeeds at position 0, so for a row that ought to be
            // refused the check above passes, and it is this one that reports the wrong
            // acceptance.
            EXPECT_STRNE(c.expected, "") << c.host << " / " << c.port << " was accepted";
            EXPECT_NE(settings.connectionString().find("target_session_attrs='primary'"), std::string::npos);
        } catch (const RemoteSettingsError& error) {
            // The host with a trailing comma is expected as a TlsSettingsError in
            // HostMustBeReachedOverTcp, so this handler counts on that type being a
            // RemoteSettingsError too.
            EXPECT_STREQ(c.expected, "") << c.host << " / " << c.port << " refused: " << error.what();
        }
    }
}

// What libpq and the server say when no host takes writes is told as such.
TEST(PgConnectionSettings, ReadOnlyAnswersAreRecognised)
{
    // The refusal is recognised by its wording alone. The timeout row begins with the same
    // "connection to server at" prefix as the first two rows but must answer false, so the prefix
    // may not decide; the third row has no such prefix, being the server's answer to a write in an
    // open session.
    const struct {
        const char* error;
        bool readOnly;
    } cases[] = {
        {"connection to server at \"localhost\" (127.0.0.1), port 5433 failed: session is read-only", true},
        {"connection to server at \"localhost\" (::1), port 5433 failed: server is in hot standby mode", true},
        {"ERROR:  cannot execute INSERT in a read-only transaction", true},
        {"password authentication failed for user \"app\"", false},
        {"connection to server at \"localhost\" (127.0.0.1), port 5433 failed: timeout expired", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgConnectionSettings::isReadOnlyRefusal(QString::fromLatin1(c.error)), c.readOnly) << c.error;
}

// Only verify-full is taken: a mode that leaves the server's name unchecked
// is refused whatever else the file says (the earlier opt-in key included).
TEST(PgConnectionSettings, TlsModeRules)
{
    // OpenSSL names the file it was built to read its authorities from, whether or not the machine
    // has it. Where it is missing, rows without a root of their own still check the mode but not
    // which root was chosen.
    const QString system = QString::fromLocal8Bit(X509_get_default_cert_file());
    const bool hasSystemRoots = QFileInfo::exists(system);
    struct Case {
        const char* extra;
        const char* refusal;  // empty: accepted
        bool ownRoot;         // sslrootcert is the file's /etc/ca.pem
    };
    // Two refusals, told apart by whether the mode is a recognised one: require and verify-ca are
    // known but too weak, disable and prefer are not known at all.
    const char* onlyFull = "does not verify the server's name; only verify-full is accepted";
    const char* unknown = "must be require, verify-ca or verify-full";
    // The weak modes come with and without a root certificate and the opt-in key, so that neither
    // addition can buy acceptance. In the third row blanks surround verify-full: the value has to
    // be trimmed before it is compared.
    const Case cases[] = {
        {"", "", false},
        {"DB_SSLMODE=verify-full\nDB_SSLROOTCERT=/etc/ca.pem\n", "", true},
        {"DB_SSLMODE= verify-full \nDB_SSLMODE_INSECURE_OK=1\n", "", false},
        {"DB_SSLMODE=require\n", onlyFull, false},
        {"DB_SSLMODE=require\nDB_SSLROOTCERT=/etc/ca.pem\n", onlyFull, false},
        {"DB_SSLMODE=require\nDB_SSLMODE_INSECURE_OK=1\n", onlyFull, false},
        {"DB_SSLMODE=verify-ca\nDB_SSLROOTCERT=/etc/ca.pem\n", onlyFull, false},
        {"DB_SSLMODE=verify-ca\nDB_SSLROOTCERT=/etc/ca.pem\nDB_SSLMODE_INSECURE_OK=1\n", onlyFull, false},
        {"DB_SSLMODE=disable\nDB_SSLMODE_INSECURE_OK=1\n", unknown, false},
        {"DB_SSLMODE=prefer\n", unknown, false},
    };
    for (const Case& c : cases) {
        const EnvConfig config = EnvConfig::fromText(kBase + QString::fromLatin1(c.extra));
        try {
            const auto settings = PgConnectionSettings::fromConfig(config);
            EXPECT_STREQ(c.refusal, "") << c.extra << " was accepted";
            EXPECT_NE(settings.connectionString().find("sslmode='verify-full'"), std::string::npos) << c.extra;
            if (c.ownRoot) EXPECT_EQ(settings.sslRootCert(), QStringLiteral("/etc/ca.pem")) << c.extra;
            else if (hasSystemRoots) EXPECT_EQ(settings.sslRootCert(), system) << c.extra;
        } catch (const orvo::TlsSettingsError& error) {
            // An empty refusal is found in any message, so the search below cannot notice a row
            // that should have been accepted; this check does.
            EXPECT_NE(std::string(c.refusal), "") << c.extra << " refused: " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << c.extra << ": " << error.what();
        }
    }
}

// libpq takes an empty host or a folder for a local socket and then ignores
// sslmode: such a DB_HOST is refused, in a list of hosts too.
TEST(PgConnectionSettings, HostMustBeReachedOverTcp)
{
    // Refused are an empty or blank host, a path that begins with a slash, and a name that begins
    // with @, which libpq takes for a socket in the abstract namespace. One such item spoils a
    // whole list, because libpq tries the hosts in turn and could end at that one.
    const struct {
        const char* host;
        bool refused;
    } cases[] = {
        {"db.example", false}, {" db.example ", false}, {"10.0.0.9", false}, {"::1", false},
        {"a.example,b.example", false}, {"", true}, {"  ", true}, {"/var/run/postgresql", true},
        {"@abstract", true}, {"db.example,/tmp", true}, {"db.example,", true},
    };
    for (const auto& c : cases) {
        QString text = kBase;
        text.replace(QStringLiteral("DB_HOST=db.example"), QStringLiteral("DB_HOST=") + QString::fromLatin1(c.host));
        // Surrounding blanks are expected to go: " db.example " must come out as
        // host='db.example'. The closing quote in the search below makes sure that nothing follows
        // the host.
        const std::string host = QString::fromLatin1(c.host).trimmed().toStdString();
        try {
            const auto settings = PgConnectionSettings::fromConfig(EnvConfig::fromText(text));
            EXPECT_FALSE(c.refused) << "accepted: '" << c.host << "'";
            EXPECT_NE(settings.connectionString().find("host='" + host + "'"), std::string::npos) << c.host;
        } catch (const orvo::TlsSettingsError& error) {
            EXPECT_TRUE(c.refused) << "refused: '" << c.host << "': " << error.what();
            EXPECT_NE(std::string(error.what()).find("DB_HOST must name a server reached over TCP"), std::string::npos);
        }
    }
}

// The test cluster's own socket folder would connect without TLS: refused
// before any password is sent, while the same settings over TCP connect.
TEST(PgConnectionSettings, ClustersOwnSocketIsRefusedWhereTcpConnects)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    // The server setting is a comma-separated list of folders, of which the first will do.
    const QString folder = orvo::test::queryText(*env.connectMain(), "SHOW unix_socket_directories")
                               .section(QLatin1Char(','), 0, 0)
                               .trimmed();
    // libpq would take a folder that does not begin with a slash for a host name, and the refusal
    // below would then say nothing about sockets.
    ASSERT_TRUE(folder.startsWith(QLatin1Char('/'))) << folder.toStdString();
    const QString overTcp = env.envText();
    QString overSocket = overTcp;
    overSocket.replace(QStringLiteral("DB_HOST=") + env.server().host, QStringLiteral("DB_HOST=") + folder);
    // Only the host differs between the two texts, so the refusal can be put down to it. If the
    // replacement found nothing, both would go over TCP, and the test stops here.
    ASSERT_NE(overSocket, overTcp);

    auto connection = PgConnectionSettings::fromConfig(EnvConfig::fromText(overTcp)).open();
    // The server itself is asked whether the session is encrypted: pg_stat_ssl has a row for each
    // backend, and the filter on the process id picks the one serving this connection.
    EXPECT_EQ(orvo::test::queryText(*connection, "SELECT ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()"),
              QStringLiteral("true"));
    // Reading the settings and opening the connection stand in one expression, so the exception
    // may come from either step; its type is what counts.
    EXPECT_THROW((void)PgConnectionSettings::fromConfig(EnvConfig::fromText(overSocket)).open(), orvo::TlsSettingsError);
}

// The message text is all the classification has to go on. Besides a failed verification, a name
// mismatch, a missing root file and a server without TLS count as certificate refusals. Failures
// of the network, of name lookup or of the password do not, even where the message starts like the
// first row, as "Connection refused" does.
TEST(PgConnectionSettings, CertificateRefusalsAreToldApartFromAnUnreachableServer)
{
    const struct {
        const char* error;
        bool refusal;
    } cases[] = {
        {"connection to server at \"localhost\" (127.0.0.1), port 5432 failed: SSL error: certificate verify failed", true},
        {"server certificate for \"db.example\" does not match host name \"other.example\"", true},
        {"root certificate file \"/nope.crt\" does not exist", true},
        {"server does not support SSL, but SSL was required", true},
        {"connection to server at \"10.0.0.9\", port 5432 failed: Connection refused", false},
        {"could not translate host name \"db.example\" to address: Name or service not known", false},
        {"timeout expired", false},
        {"FATAL:  password authentication failed for user \"app\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgConnectionSettings::isCertificateRefusal(QString::fromLatin1(c.error)), c.refusal) << c.error;
}

// Messages are compared whole, not searched, so a value that slipped into one of them would fail
// its case: the bad port 54x, for instance, must not be echoed.
TEST(PgConnectionSettings, BadOrMissingSettingsNameTheKeyNeverTheValue)
{
    struct Case {
        QString text;
        const char* expected;
    };
    // QString(kBase) makes a copy to edit, since remove and replace work in place and kBase is
    // const. The last row has no text at all, which is reported as an environment file not loaded
    // and not as the first missing key.
    const Case cases[] = {
        {QString(kBase).remove(QStringLiteral("DB_PORT=5432\n")), "missing setting DB_PORT"},
        {QString(kBase).replace(QStringLiteral("5432"), QStringLiteral("54x")), "DB_PORT is not a port number"},
        {QString(kBase).remove(QStringLiteral("DB_PASSWORD=s3cr3t-pw\n")), "missing setting DB_PASSWORD"},
        {kBase + QStringLiteral("DB_SSLMODE=disable\n"), "DB_SSLMODE must be require, verify-ca or verify-full"},
        {QString(), "the environment file is not loaded"},
    };
    for (const Case& c : cases) {
        try {
            (void)PgConnectionSettings::fromConfig(EnvConfig::fromText(c.text));
            ADD_FAILURE() << "accepted: " << c.expected;
        } catch (const RemoteSettingsError& error) {
            EXPECT_STREQ(error.what(), c.expected);
        }
    }
}

// Redaction goes by the values the config holds: a key that is no database setting is masked as
// well as DB_PASSWORD, while the user name app stays readable. The mask does not give the length
// away, since secrets of nine and of ten characters both become four stars.
TEST(PgConnectionSettings, RedactsEverySecretOfTheFile)
{
    const auto config = EnvConfig::fromText(kBase + QStringLiteral("SUPABASE_SERVICE_ROLE_KEY=srk-123456\n"));
    EXPECT_EQ(PgConnectionSettings::redact(config, QStringLiteral("auth s3cr3t-pw and srk-123456 for app")),
              QStringLiteral("auth **** and **** for app"));
}

// Inside a quoted value of a libpq connection string, a single quote and a backslash each need a
// backslash before them. A missed escape would end the password early or alter it, so a real login
// with this role puts the escaping to the test.
TEST(PgConnectionSettings, PasswordWithQuotesAndBackslashesConnects)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    const QString password = QStringLiteral("it's a \\ \"pass\" word");
    const QString role = env.newRole(password);
    const QString text =
        QStringLiteral("DB_HOST=%1\nDB_PORT=%2\nDB_NAME=postgres\nDB_USERNAME=%3\nDB_PASSWORD=%4\nDB_SSLROOTCERT=%5\n")
            .arg(env.server().host)
            .arg(env.server().port)
            .arg(role, password, env.server().rootCert);
    auto connection = PgConnectionSettings::fromConfig(EnvConfig::fromText(text)).open();
    pqxx::work tx(*connection);
    const auto row = tx.exec1("SELECT current_user, current_setting('TimeZone'), current_setting('statement_timeout'), "
                              "(SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid())");
    EXPECT_EQ(QString::fromUtf8(row[0].c_str()), role);
    EXPECT_STREQ(row[1].c_str(), "UTC");
    EXPECT_STREQ(row[2].c_str(), "5min");
    EXPECT_TRUE(row[3].as<bool>());
}

// Whoever holds a login role may change its own session defaults; the
// program's connections run with the values it relies on whatever they say.
TEST(PgConnectionSettings, SessionParametersAreTheProgramsWhateverTheRoleSays)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    const auto role = env.provisionInstallation();
    // The same settings serve the session that changes the role's defaults and the sessions tested
    // afterwards, so the changes hit the very role that logs in later.
    const EnvConfig config = EnvConfig::fromText(env.envTextAs(role));
    {
        auto own = PgConnectionSettings::fromConfig(config).open();
        // Outside a transaction block each ALTER ROLE takes effect by itself, with no commit at
        // the end. The present session keeps its old values; the new defaults reach the
        // connections opened below.
        pqxx::nontransaction tx(*own);
        // An idle limit shorter than a connection's own set-up would end the
        // session before its first statement, whoever the client: the one
        // here is short, but longer than a loaded machine's hand-shake. So is
        // the statement limit: it holds for the first statement of any
        // session (the check's own SET LOCAL included), and at 1 ms a busy
        // core that pauses the server there ends the check.
        for (const char* hostile : {"statement_timeout = '1s'", "lock_timeout = '1ms'",
                                    "idle_in_transaction_session_timeout = '1ms'", "idle_session_timeout = '3s'",
                                    "TimeZone = 'Pacific/Kiritimati'", "default_transaction_read_only = on",
                                    "search_path = ''", "DateStyle = 'SQL, DMY'", "IntervalStyle = 'iso_8601'",
                                    "default_transaction_isolation = 'serializable'", "synchronous_commit = off"})
            tx.exec0(std::string("ALTER ROLE CURRENT_USER SET ") + hostile);
    }
    {
        // Makes sure the hostile defaults were stored, for without them the values read below
        // would prove nothing. ALTER ROLE without a database writes the entry whose setdatabase is
        // 0, and its items have the form name=value, hence the search for statement_timeout=1s.
        auto admin = env.connectMain();
        pqxx::work tx(*admin);
        const auto defaults = tx.exec_params1(
            "SELECT array_to_string(setconfig, ',') FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = s.setrole "
            "WHERE r.rolname = $1 AND s.setdatabase = 0",
            role.name.toStdString());
        ASSERT_NE(std::string(defaults[0].c_str()).find("statement_timeout=1s"), std::string::npos) << defaults[0].c_str();
    }
    struct Case {
        const char* label;
        int statementTimeoutMs;  // 0: the default
        const char* statementTimeout;
    };
    for (const Case& c : {Case{"a plain connection", 0, "5min"}, Case{"a sync run's connection", 1800000, "30min"}}) {
        SCOPED_TRACE(c.label);
        PgConnectionSettings settings = PgConnectionSettings::fromConfig(config);
        // The limit has to be chosen before open(), which sets up the session. 1800000 ms is
        // thirty minutes, shown by the server as 30min; with 0 the call is left out and the
        // default of five minutes stays.
        if (c.statementTimeoutMs) settings.setStatementTimeoutMs(c.statementTimeoutMs);
        auto connection = settings.open();
        pqxx::work tx(*connection);
        // Longer than every hostile limit, between statements and within one.
        tx.exec("SELECT pg_sleep(1.1)");
        // Read inside the transaction, transaction_read_only and transaction_isolation show what
        // the defaults made of it. The last two columns check the styles by their effect: under
        // the hostile iso_8601 style, ninety minutes would read PT1H30M instead of 01:30:00.
        const auto row = tx.exec1(
            "SELECT current_setting('statement_timeout'), current_setting('lock_timeout'), "
            "current_setting('idle_in_transaction_session_timeout'), current_setting('idle_session_timeout'), "
            "current_setting('TimeZone'), current_setting('transaction_read_only'), current_setting('search_path'), "
            "current_setting('DateStyle'), current_setting('IntervalStyle'), current_setting('transaction_isolation'), "
            "current_setting('synchronous_commit'), '2024-03-05 10:00'::timestamp::text, INTERVAL '90 minutes'::text");
        EXPECT_STREQ(row[0].c_str(), c.statementTimeout);
        EXPECT_STREQ(row[1].c_str(), "20s");
        EXPECT_STREQ(row[2].c_str(), "5min");
        EXPECT_STREQ(row[3].c_str(), "0");
        EXPECT_STREQ(row[4].c_str(), "UTC");
        EXPECT_STREQ(row[5].c_str(), "off");
        EXPECT_STREQ(row[6].c_str(), "public");
        EXPECT_STREQ(row[7].c_str(), "ISO, MDY");
        EXPECT_STREQ(row[8].c_str(), "postgres");
        EXPECT_STREQ(row[9].c_str(), "read committed");
        EXPECT_STREQ(row[10].c_str(), "on");
        EXPECT_STREQ(row[11].c_str(), "2024-03-05 10:00:00");
        EXPECT_STREQ(row[12].c_str(), "01:30:00");
        tx.commit();
    }
}

// Behind a pooler in transaction mode a SET reaches one server connection
// only: with the administrator's database defaults the program sets nothing
// at connect, and only what a role's own default changed otherwise.
TEST(PgConnectionSettings, ADatabaseWithTheSetUpsDefaultsNeedsNoStatementAtConnect)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    struct Case {
        const char* label;
        const char* roleDefault;  // ALTER ROLE … SET, or empty
        int statementTimeoutMs;   // 0: the default
        std::vector<std::string> set;
    };
    // The rows show a comparison, not blind setting. A role's own 20min is longer than the default
    // five minutes and is kept, so nothing is set; 0 means no limit at all to PostgreSQL and is
    // replaced. A changed TimeZone comes back in the list in lower case, as timezone.
    const Case cases[] = {
        {"the set-up's defaults", "", 0, {}},
        {"a sync run's longer limit", "", 1800000, {"statement_timeout"}},
        {"a longer limit of the role's own", "statement_timeout = '20min'", 0, {}},
        {"no limit of the role's own", "statement_timeout = 0", 0, {"statement_timeout"}},
        {"another time zone of the role's own", "TimeZone = 'Asia/Tokyo'", 0, {"timezone"}},
        {"a read-only default of the role's own", "default_transaction_read_only = on", 0,
         {"default_transaction_read_only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString db = env.newDatabaseName();
        const auto account = env.provisionAccount(db);
        if (*c.roleDefault) {
            // The default must be in place before the tested connection opens, as a running
            // session would not pick it up.
            auto admin = env.connect(QStringLiteral("postgres"));
            pqxx::nontransaction tx(*admin);
            tx.exec0("ALTER ROLE " + tx.quote_name(account.name.toStdString()) + " SET " + c.roleDefault);
        }
        PgConnectionSettings settings = PgConnectionSettings::fromConfig(EnvConfig::fromText(env.envTextAs(account)), db);
        if (c.statementTimeoutMs) settings.setStatementTimeoutMs(c.statementTimeoutMs);
        // Connects with the bare string instead of open(), so that applySession runs here and the
        // list of settings it had to change can be seen.
        pqxx::connection connection(settings.connectionString());
        EXPECT_EQ(settings.applySession(connection), c.set);
        pqxx::work tx(connection);
        // The third column asks only whether some limit is in force, since its length differs from
        // row to row: 5min, 20min or 30min.
        const auto row = tx.exec1("SELECT current_setting('TimeZone'), current_setting('transaction_read_only'), "
                                  "current_setting('statement_timeout') <> '0'");
        EXPECT_STREQ(row[0].c_str(), "UTC");
        EXPECT_STREQ(row[1].c_str(), "off");
        EXPECT_TRUE(row[2].as<bool>());
    }
}

}  // namespace

// What is sent with the session's set-up shares its round trip; one the server
// refuses leaves the set-up in force all the same.
TEST(PgConnectionSettings, StatementsSentWithTheSetUpLeaveItInForce)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    struct Case {
        const char* label;
        std::string then;
        bool taken;
    };
    const Case cases[] = {
        {"a statement the server answers", "SELECT current_setting('TimeZone')", true},
        {"a statement the server refuses", "SELECT no_such_function_here()", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString db = env.newDatabaseName();
        const auto account = env.provisionAccount(db);
        {
            // Both defaults differ from what the program wants, so the set-up has something to
            // change; with matching ones, UTC and off would be read below whether it had run or
            // not.
            auto admin = env.connect(QStringLiteral("postgres"));
            pqxx::nontransaction tx(*admin);
            tx.exec0("ALTER ROLE " + tx.quote_name(account.name.toStdString()) +
                     " SET TimeZone = 'Asia/Tokyo'");
            tx.exec0("ALTER ROLE " + tx.quote_name(account.name.toStdString()) +
                     " SET default_transaction_read_only = on");
        }
        const PgConnectionSettings settings =
            PgConnectionSettings::fromConfig(EnvConfig::fromText(env.envTextAs(account)), db);
        // The optional doubles as a record that the callback ran. Assigning to it copies the text,
        // so the value outlives the result rows it was read from.
        std::optional<std::string> taken;
        auto connection = settings.openThen(c.then, [&taken](const pqxx::result& rows) { taken = rows[0][0].c_str(); });
        EXPECT_EQ(taken.has_value(), c.taken);
        // The rows of `then` are read with the session's settings already set.
        if (taken) EXPECT_EQ(*taken, "UTC");
        // The connection is used in the refused case too: openThen is expected to return it and
        // not to throw when only the added statement fails.
        pqxx::work tx(*connection);
        const auto row = tx.exec1("SELECT current_setting('TimeZone'), current_setting('transaction_read_only')");
        EXPECT_STREQ(row[0].c_str(), "UTC");
        EXPECT_STREQ(row[1].c_str(), "off");
    }
}
