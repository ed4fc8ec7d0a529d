#include "app/data/app_database.h"

#include "app/core/app_logger.h"
#include "app/data/database_file_error.h"
#include "app/data/invalid_user_name_error.h"
#include "app/data/schema_repair.h"
#include "app/data/sqlite/schema_creator.h"
#include "host/platform/platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

namespace orvo {

namespace {

std::unique_ptr<AppDatabase> g_instance;
std::optional<QString> g_currentUsername;

// Longest file name most file systems take, less room for the "-wal" and "-shm" companions.
constexpr qsizetype kMaxFileNameBytes = 255 - 4;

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

void closeInstance(const QString& failureMessage)
{
    try {
        g_instance->connection().close();
    } catch (const std::exception& error) {
        AppLogger::e(failureMessage, error);
    }
}

}  // namespace

AppDatabase::AppDatabase(const QString& path)
    : AppDatabaseBase(std::make_unique<sql::Connection>(path, sql::ConnectionOptions{.setup = &prepareFile}))
{
}

std::unique_ptr<AppDatabase> AppDatabase::open(const QString& path)
{
    return std::unique_ptr<AppDatabase>(new AppDatabase(path));
}

std::unique_ptr<AppDatabase> AppDatabase::openForWorker()
{
    return open(pathFor(g_currentUsername));
}

AppDatabase& AppDatabase::instance(const std::optional<QString>& username)
{
    if (g_instance) return *g_instance;
    const QString path = pathFor(username);
    g_instance = open(path);
    g_currentUsername = username;
    return *g_instance;
}

AppDatabase& AppDatabase::getInstance()
{
    if (g_instance) return *g_instance;
    AppLogger::w(QStringLiteral("Database instance is null, creating new instance. This should not happen after "
                                "logout - ensure reinitializeForUser is called on login."));
    g_instance = open(pathFor(g_currentUsername));
    return *g_instance;
}

void AppDatabase::reinitializeForUser(const QString& username)
{
    const QString path = pathFor(username);  // refuses a bad name before anything changes
    if (g_instance && g_currentUsername == username) {
        AppLogger::i(QStringLiteral("Database already initialized for user: ") + username);
        return;
    }
    AppLogger::i(QStringLiteral("Reinitializing database for user: ") + username);
    if (g_instance) {
        closeInstance(QStringLiteral("Error closing existing database"));
        AppLogger::i(QStringLiteral("Closed existing database connection"));
        g_instance.reset();
    }
    g_currentUsername = username;
    g_instance = open(path);
    AppLogger::i(QStringLiteral("Database reinitialized for user: ") + username);
}

void AppDatabase::closeDatabase()
{
    if (!g_instance) return;
    closeInstance(QStringLiteral("Error closing database"));
    AppLogger::i(QStringLiteral("Database connection closed"));
    g_instance.reset();
}

bool AppDatabase::hasInstance()
{
    return g_instance != nullptr;
}

std::optional<QString> AppDatabase::currentUsername()
{
    return g_currentUsername;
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
    if (!preferred.isEmpty() && QDir().mkpath(preferred)) return preferred;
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
    if (version != 0 && version != schemaVersion) {
        // A refused file stays byte for byte as it was: no checkpoint when we close it.
        sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    if (version > schemaVersion) {
        throw DatabaseFileError(QStringLiteral("The database file %1 has schema version %2, newer than this program "
                                               "supports (%3). It was left untouched; update Orvo to open it.")
                                    .arg(file)
                                    .arg(version)
                                    .arg(schemaVersion),
                                version);
    }
    if (version > 0 && version < schemaVersion) {
        throw DatabaseFileError(QStringLiteral("The database file %1 has schema version %2 from an earlier release, "
                                               "which this build cannot upgrade to version %3 yet. It was left "
                                               "untouched.")
                                    .arg(file)
                                    .arg(version)
                                    .arg(schemaVersion),
                                version);
    }
    if (version == 0 &&
        !sql::SchemaCreator::createIfNew(connection, allSchemaEntities(), schemaVersion, &insertDefaultCalendar)) {
        prepareFile(connection);  // another process created it meanwhile: check what it made
    }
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
