#include "tests/services/remote/schema_template.h"

#include "app/core/env_config.h"
#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/remote_schema.h"
#include "app/services/remote/schema_migrator.h"
#include "tests/support/log_capture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <pqxx/connection>
#include <pqxx/except>
#include <pqxx/nontransaction>
#include <pqxx/result>

#include <sys/stat.h>

namespace orvo::test {

namespace {

// Advisory lock space of the template making (the product's own use other keys).
constexpr int kTemplateLockSpace = 7201777;
// Stale templates of other builds kept beside the current one, for test runs
// of another build tree on the same cluster.
constexpr int kStaleTemplatesKept = 3;

struct MappedFile {
    QString path;
    quint64 inode = 0;
};

// The remote layer's shared library as mapped into this process; nothing when
// it is linked into the program.
std::optional<MappedFile> mappedRemoteLayer()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (!line.contains("/liborvo_services_remote")) continue;
        // address perms offset device inode path
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6) continue;
        return MappedFile{QString::fromUtf8(line.mid(line.indexOf('/'))), fields[4].toULongLong()};
    }
    return std::nullopt;
}

// SHA-256 of the file the remote layer runs from, read through a descriptor
// whose inode is the one mapped (a file a build replaced reads as nothing).
std::optional<QByteArray> remoteLayerDigest()
{
    const auto mapped = mappedRemoteLayer();
    QFile file(mapped ? mapped->path : QStringLiteral("/proc/self/exe"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    struct stat info {};
    if (mapped && (fstat(file.handle(), &info) != 0 || info.st_ino != mapped->inode)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return std::nullopt;
    return hash.result();
}

std::string quoted(pqxx::transaction_base& tx, const QString& name)
{
    return tx.quote_name(name.toStdString());
}

void lockTemplate(pqxx::transaction_base& tx, const QString& name)
{
    tx.exec_params("SELECT pg_advisory_lock($1, hashtext($2))", kTemplateLockSpace, name.toStdString());
}

void unlockTemplate(pqxx::transaction_base& tx, const QString& name)
{
    tx.exec_params("SELECT pg_advisory_unlock($1, hashtext($2))", kTemplateLockSpace, name.toStdString());
}

void createByMigrator(pqxx::transaction_base& admin, const QString& envText, const QString& database)
{
    admin.exec0("CREATE DATABASE " + quoted(admin, database));
    // The connection a sign-in makes to a new account database.
    auto account = PgConnectionSettings::fromConfig(EnvConfig::fromText(envText), database).open();
    const QuietConsole quiet;
    SchemaMigrator().bringUpToDate(*account);
}

// Templates of other builds, oldest first, past the few newest; each only
// when no process holds its lock (one making it or about to).
void dropStaleTemplates(pqxx::transaction_base& tx, const QString& current)
{
    const pqxx::result stale = tx.exec_params(
        "SELECT datname FROM pg_database WHERE starts_with(datname, $1) AND datname <> $2 "
        "ORDER BY oid DESC OFFSET $3",
        SchemaTemplate::kPrefix.toStdString(), current.toStdString(), kStaleTemplatesKept);
    for (const auto& row : stale) {
        const QString name = QString::fromUtf8(row[0].c_str());
        if (!tx.exec_params1("SELECT pg_try_advisory_lock($1, hashtext($2))", kTemplateLockSpace, name.toStdString())[0]
                 .as<bool>())
            continue;
        try {
            tx.exec0("ALTER DATABASE " + quoted(tx, name) + " WITH IS_TEMPLATE false");
            tx.exec0("DROP DATABASE IF EXISTS " + quoted(tx, name));
        } catch (const pqxx::sql_error&) {
            // In use by a copy or a connection: the next maker tries again.
        }
        unlockTemplate(tx, name);
    }
}

// Makes the template unless a finished one is there. A half-made one (its
// maker died) is not marked as a template yet and is made again.
void ensureTemplate(pqxx::transaction_base& tx, const QString& envText, const QString& name)
{
    lockTemplate(tx, name);
    const pqxx::result found =
        tx.exec_params("SELECT datistemplate FROM pg_database WHERE datname = $1", name.toStdString());
    if (found.empty() || !found[0][0].as<bool>()) {
        if (!found.empty()) tx.exec0("DROP DATABASE " + quoted(tx, name) + " WITH (FORCE)");
        createByMigrator(tx, envText, name);
        // No connections, so nothing holds up a copy ("being accessed by other users").
        tx.exec0("ALTER DATABASE " + quoted(tx, name) + " WITH IS_TEMPLATE true ALLOW_CONNECTIONS false");
        dropStaleTemplates(tx, name);
    }
    unlockTemplate(tx, name);
}

bool copyTemplate(pqxx::transaction_base& tx, const QString& name, const QString& database)
{
    // The server waits a few seconds for a departing connection itself; a
    // copy refused for one still there is tried again.
    for (int attempt = 1;; ++attempt) {
        try {
            tx.exec0("CREATE DATABASE " + quoted(tx, database) + " TEMPLATE " + quoted(tx, name));
            return true;
        } catch (const pqxx::sql_error& error) {
            if (error.sqlstate() == "3D000") return false;  // dropped as stale by another build's run
            if (error.sqlstate() != "55006" || attempt == 5) throw;
        }
    }
}

QMutex ensuredMutex;
QSet<QString> ensuredTemplates;

}  // namespace

std::optional<QString> SchemaTemplate::name()
{
    static const std::optional<QByteArray> digest = remoteLayerDigest();
    if (!digest) return std::nullopt;
    // The people-management step can be replaced at run time; the checksum follows it.
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(*digest);
    key.addData(RemoteSchema::checksum().toUtf8());
    key.addData(QByteArray::number(SchemaMigrator::kTargetVersion));
    return kPrefix + QString::fromLatin1(key.result().toHex().left(24));
}

void SchemaTemplate::createDatabase(const PgTestServer& server, const QString& envText, const QString& database)
{
    pqxx::connection admin(server.adminConnectionString(QStringLiteral("postgres")));
    pqxx::nontransaction tx(admin);
    const auto templateName = name();
    if (!templateName) {
        createByMigrator(tx, envText, database);
        return;
    }
    for (int round = 0; round < 2; ++round) {
        {
            QMutexLocker lock(&ensuredMutex);
            if (!ensuredTemplates.contains(*templateName)) {
                ensureTemplate(tx, envText, *templateName);
                ensuredTemplates.insert(*templateName);
            }
        }
        if (copyTemplate(tx, *templateName, database)) return;
        QMutexLocker lock(&ensuredMutex);
        ensuredTemplates.remove(*templateName);
    }
    throw std::runtime_error("the schema template " + templateName->toStdString() + " keeps disappearing");
}

}  // namespace orvo::test
