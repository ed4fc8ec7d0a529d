#include "app/data/app_database.h"

#include "app/core/app_logger.h"
#include "app/core/owner_only_files.h"
#include "app/core/sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/database_file_error.h"
#include "app/data/invalid_user_name_error.h"
#include "app/data/schema_repair.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/schema_creator.h"
#include "app/data/upgrade/upgrade_runner.h"
#include "host/platform/platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <sqlite3.h>

namespace orvo {

namespace {

// Longest file name most file systems take, less room for the "-wal" and "-shm" companions.
constexpr qsizetype kMaxFileNameBytes = 255 - 4;

// A sync pull fills an empty table without its plain indexes and builds them
// at its end; one stopped by a crash left them missing: made here, exactly
// as declared. A failure is logged, never a reason to refuse the file.
void createMissingPlainIndexes(sql::Connection& connection)
{
    QSet<QString> present;
    for (const auto& row : connection.query("SELECT name FROM sqlite_master WHERE type = 'index'"))
        present.insert(row.valueAt(0).text());
    for (const sql::SchemaEntity& entity : db::AppDatabaseBase::allSchemaEntities()) {
        if (entity.kind != sql::SchemaEntity::Kind::index || present.contains(QString::fromUtf8(entity.name)) ||
            !QByteArray(entity.sql).startsWith("CREATE INDEX "))
            continue;
        try {
            connection.exec(QByteArray(entity.sql).replace(0, 13, "CREATE INDEX IF NOT EXISTS ").toStdString());
            AppLogger::w(QStringLiteral("Index %1 was missing from the business file; made again")
                             .arg(QString::fromUtf8(entity.name)));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Could not make the missing index %1").arg(QString::fromUtf8(entity.name)), error);
        }
    }
}

void validateUsername(const QString& username)
{
    auto refuse = [&](const QString& why) {
        throw InvalidUserNameError(
            QStringLiteral("The user name \"%1\" cannot name a database file: %2").arg(username, why));
    };
    if (username.isEmpty()) refuse(QStringLiteral("it is empty"));
    if (username == QLatin1String(".") || username == QLatin1String("..")) refuse(QStringLiteral("it names a folder"));
    for (const QChar ch : username) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == 0x7f) refuse(QStringLiteral("it holds a control character"));
        if (QStringView(u"/\\:*?\"<>|").contains(ch)) {
            refuse(QStringLiteral("it holds the character %1").arg(ch));
        }
    }
    if (QStringLiteral("app_%1.db").arg(username).toUtf8().size() > kMaxFileNameBytes) {
        refuse(QStringLiteral("it is too long"));
    }
}

std::shared_ptr<AppDatabase> sessionFile()
{
    const auto session = UserSession::current();
    return session ? session->part<AppDatabase>() : nullptr;
}

// Closes the open file and ends its session; a failed close is logged and the
// session ends all the same.
bool endSession(const QString& failureMessage)
{
    const auto file = sessionFile();
    if (file) {
        try {
            file->connection().close();
        } catch (const std::exception& error) {
            AppLogger::e(failureMessage, error);
        }
    }
    UserSession::end();
    return file != nullptr;
}

}  // namespace

AppDatabase::AppDatabase(const QString& path, bool flushOffThread)
    : AppDatabaseBase(std::make_unique<sql::Connection>(
          path, sql::ConnectionOptions{.flushOffThread = flushOffThread, .setup = &prepareFile}))
{
    // Whichever thread commits, the write asks for its sync the same way.
    writeReports_ = connection().subscribe([path](const QSet<QString>& tables) { SyncTriggers::report(path, tables); });
}

std::unique_ptr<AppDatabase> AppDatabase::open(const QString& path, bool flushOffThread)
{
    return std::unique_ptr<AppDatabase>(new AppDatabase(path, flushOffThread));
}

std::unique_ptr<AppDatabase> AppDatabase::openForWorker()
{
    const auto user = currentUsername();
    if (!user) throw NoOpenDatabaseError();
    return open(pathFor(*user));
}

AppDatabase& AppDatabase::getInstance()
{
    // The session keeps the file for as long as it lasts; callers are on the UI thread.
    const auto file = sessionFile();
    if (!file) throw NoOpenDatabaseError();
    return *file;
}

void AppDatabase::reinitializeForUser(const QString& username)
{
    const QString path = pathFor(username);  // refuses a bad name before anything changes
    const auto session = UserSession::current();
    if (session && session->username() == username && session->part<AppDatabase>()) {
        AppLogger::i(QStringLiteral("Database already initialized for user: ") + username);
        return;
    }
    AppLogger::i(QStringLiteral("Reinitializing database for user: ") + username);
    // Nothing of the previous user (file, money, module switches) goes on into this session.
    if (endSession(QStringLiteral("Error closing existing database")))
        AppLogger::i(QStringLiteral("Closed existing database connection"));
    // The UI thread's file: its commits never wait for the disk; what tells
    // the user a document is stored waits for connection().whenDurable().
    UserSession::begin(username)->setPart(std::shared_ptr<AppDatabase>(open(path, true)));
    AppLogger::i(QStringLiteral("Database reinitialized for user: ") + username);
}

void AppDatabase::closeDatabase()
{
    if (endSession(QStringLiteral("Error closing database"))) AppLogger::i(QStringLiteral("Database connection closed"));
}

bool AppDatabase::hasInstance()
{
    return sessionFile() != nullptr;
}

std::optional<QString> AppDatabase::currentUsername()
{
    const auto session = UserSession::current();
    if (!session) return std::nullopt;
    return session->username();
}

QString AppDatabase::fileNameFor(const std::optional<QString>& username)
{
    if (!username) return QStringLiteral("app.db");
    validateUsername(*username);
    return QStringLiteral("app_%1.db").arg(*username);
}

QString AppDatabase::folder()
{
    const QString preferred = platform::orvoDataDir();
    if (makeOwnerOnlyFolder(preferred)) return preferred;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppDatabase::pathFor(const std::optional<QString>& username)
{
    const QString name = fileNameFor(username);
    return QDir(folder()).filePath(name);
}

void AppDatabase::prepareFile(sql::Connection& connection)
{
    const int version = connection.userVersion();
    const QString file = QFileInfo(connection.path()).fileName();
    // SQLite opens a file it may not write read-only without a word: the user
    // would work on and lose the first sale at its commit.
    if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
        refuseUntouched(connection, QStringLiteral("The database file %1 cannot be written: the file is read-only. It "
                                                   "was left untouched; make it writable to open it.")
                                        .arg(file));
    }
    if (version > schemaVersion) {
        refuseUntouched(connection, QStringLiteral("The database file %1 has schema version %2, newer than this program "
                                                   "supports (%3). It was left untouched; update Orvo to open it.")
                                        .arg(file)
                                        .arg(version)
                                        .arg(schemaVersion));
    }
    if (version < 0) {
        refuseUntouched(connection, QStringLiteral("The database file %1 has schema version %2, which no release of "
                                                   "Orvo writes. It was left untouched.")
                                        .arg(file)
                                        .arg(version));
    }
    if (version > 0 && version < schemaVersion) {
        // The steps are written for the tables an earlier release left: tables
        // already in the current form under an earlier number were not made by
        // one, unless only steps that change rows are left.
        if (version < UpgradeRunner::lastSchemaStep && holdsCurrentSchema(connection)) {
            refuseUntouched(connection, QStringLiteral("The database file %1 has schema version %2 but already holds "
                                                       "the tables of version %3; the upgrade cannot explain it. It "
                                                       "was left untouched.")
                                            .arg(file)
                                            .arg(version)
                                            .arg(schemaVersion));
        }
        // An earlier release's file: copied beside itself, then upgraded step by step.
        UpgradeRunner::run(connection);
        static_assert(UpgradeRunner::lastStep == schemaVersion);
    }
    if (version == 0 &&
        !sql::SchemaCreator::createIfNew(connection, allSchemaEntities(), schemaVersion, &insertDefaultCalendar)) {
        prepareFile(connection);  // another process created it meanwhile: check what it made
        return;
    }
    // Files of this version made before documents kept their order number.
    SchemaRepair::ensureInvoicesTableSchema(connection);
    createMissingPlainIndexes(connection);
}

void AppDatabase::refuseUntouched(sql::Connection& connection, const QString& message)
{
    // A refused file stays byte for byte as it was: no checkpoint when we close it.
    sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    throw DatabaseFileError(message, connection.userVersion());
}

bool AppDatabase::holdsCurrentSchema(sql::Connection& connection)
{
    const char* schemaQuery = "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'index') AND "
                              "name NOT LIKE 'sqlite_%' ORDER BY type, name";
    const auto text = [schemaQuery](sql::Connection& c) {
        QStringList lines;
        for (const auto& r : c.query(schemaQuery))
            lines << r.value("type").text() + u' ' + r.value("name").text() + u' ' + r.value("sql").text();
        return lines;
    };
    sql::Connection fresh(QStringLiteral(":memory:"), sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
    (void)sql::SchemaCreator::createIfNew(fresh, allSchemaEntities(), schemaVersion, {});
    return text(connection) == text(fresh);
}

void AppDatabase::insertDefaultCalendar(sql::Connection& connection)
{
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
    connection.exec(QStringLiteral("INSERT INTO calendars (name, description, color, is_default, created_at, "
                                   "updated_at) VALUES ('My Calendar', 'Default calendar', %1, 1, %2, %2)")
                        .arg(defaultCalendarColor)
                        .arg(now)
                        .toStdString());
}

void AppDatabase::ensureProductsTableSchema()
{
    SchemaRepair::ensureProductsTableSchema(connection());
}

void AppDatabase::ensureContactsTableSchema()
{
    SchemaRepair::ensureContactsTableSchema(connection());
}

void AppDatabase::ensureSettingsTableSchema()
{
    SchemaRepair::ensureSettingsTableSchema(connection());
}

}  // namespace orvo
