#include "app/services/remote/version_service.h"

#include "app/core/utf8.h"
#include "app/core/app_logger.h"
#include "app/core/app_version.h"
#include "app/services/remote/named_query.h"
#include "app/services/remote/postgres_service.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <pqxx/result>
#include <pqxx/connection>
#include <pqxx/transaction>

#include <functional>
#include <memory>
#include <stdexcept>

namespace orvo {

namespace {

using utf8::s;

struct VersionRecord {
    std::optional<qlonglong> id;
    QString version;
};

VersionRecord readRecord(pqxx::transaction_base& tx, bool lockRow)
{
    std::string sql = "SELECT id, app_version FROM public.settings WHERE deleted_at IS NULL ORDER BY id DESC LIMIT 1";
    if (lockRow) sql += " FOR UPDATE";
    const pqxx::result r = tx.exec(sql);
    VersionRecord record;
    if (r.empty()) return record;
    record.id = r[0][0].as<qlonglong>();
    if (!r[0][1].is_null()) record.version = QString::fromUtf8(r[0][1].c_str());
    return record;
}

void writeRecord(pqxx::transaction_base& tx, const VersionRecord& record, const QString& version)
{
    if (record.id) {
        NamedQuery(s("UPDATE public.settings SET app_version = @version, updated_at = now() WHERE id = @id"))
            .bind(s("version"), version)
            .bind(s("id"), *record.id)
            .exec(tx);
        AppLogger::i(s("Updated app_version in PostgreSQL to ") + version);
    } else {
        NamedQuery(s("INSERT INTO public.settings (app_version, created_at, updated_at) VALUES (@version, now(), now())"))
            .bind(s("version"), version)
            .exec(tx);
        AppLogger::i(s("Inserted app_version in PostgreSQL: ") + version);
    }
}

std::optional<QList<qlonglong>> versionParts(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    QList<qlonglong> parts;
    for (const QString& piece : text.split(QLatin1Char('.'))) {
        if (!digits.match(piece).hasMatch()) return std::nullopt;
        parts << piece.toLongLong();
    }
    return parts;
}

}  // namespace

QString VersionService::getCurrentAppVersion()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) version = AppVersion::current();
    version = version.section(QLatin1Char('+'), 0, 0).trimmed();
    if (version.isEmpty()) {
        AppLogger::e(s("Error getting current app version: ") + s("the program reports no version"));
        return QStringLiteral("0.0.0");
    }
    return version;
}

std::optional<QString> VersionService::getVersionFromPostgres()
{
    const auto dbname = PostgresService::instance().dbname();
    if (!dbname) {
        AppLogger::w(s("Cannot get version from PostgreSQL: no user logged in"));
        return std::nullopt;
    }
    try {
        auto connection = PostgresService::instance().getUserConnection(*dbname);
        pqxx::work tx(*connection);
        const VersionRecord record = readRecord(tx, false);
        tx.commit();
        if (record.version.isEmpty()) return std::nullopt;
        return record.version;
    } catch (const std::exception& error) {
        AppLogger::e(s("Error getting version from PostgreSQL"), PostgresService::redactedError(error));
        return std::nullopt;
    }
}

void VersionService::setVersionInPostgres(const QString& version)
{
    const auto dbname = PostgresService::instance().dbname();
    if (!dbname) {
        AppLogger::w(s("Cannot set version in PostgreSQL: no user logged in"));
        return;
    }
    try {
        auto connection = PostgresService::instance().getUserConnection(*dbname);
        pqxx::work tx(*connection);
        writeRecord(tx, readRecord(tx, true), version);
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(s("Error setting version in PostgreSQL"), PostgresService::redactedError(error));
        throw;
    }
}

int VersionService::compareVersions(const QString& a, const QString& b)
{
    auto left = versionParts(a);
    auto right = versionParts(b);
    if (!left || !right) {
        AppLogger::e(s("Error comparing versions: ") +
                     QStringLiteral("\"%1\" or \"%2\" is not a version of whole numbers").arg(a, b));
        return 0;
    }
    while (left->size() < right->size()) left->append(0);
    while (right->size() < left->size()) right->append(0);
    for (qsizetype i = 0; i < left->size(); ++i) {
        if (left->at(i) != right->at(i)) return left->at(i) < right->at(i) ? -1 : 1;
    }
    return 0;
}

void VersionService::syncVersionWithPostgres() { syncVersionWithPostgres(getCurrentAppVersion()); }

void VersionService::syncVersionWithPostgres(const QString& current)
{
    const auto dbname = PostgresService::instance().dbname();
    if (!dbname) {
        AppLogger::i(s("Current app version: ") + current);
        AppLogger::w(s("Cannot get version from PostgreSQL: no user logged in"));
        return;
    }
    std::unique_ptr<pqxx::connection> connection;
    try {
        connection = PostgresService::instance().getUserConnection(*dbname);
    } catch (const std::exception& error) {
        AppLogger::i(s("Current app version: ") + current);
        AppLogger::e(s("Error syncing version with PostgreSQL: ") + PostgresService::redactedError(error));
        throw;
    }
    syncVersionWithPostgres(*connection, current);
}

void VersionService::syncVersionWithPostgres(pqxx::connection& connection, const QString& current)
{
    AppLogger::i(s("Current app version: ") + current);
    try {
        pqxx::work tx(connection);
        // Two programs checking at once must not lower each other's record.
        tx.exec("SELECT pg_advisory_xact_lock(7201110)");
        const VersionRecord record = readRecord(tx, true);
        AppLogger::i(s("PostgreSQL app version: ") + (record.version.isEmpty() ? s("null") : record.version));
        if (record.version.isEmpty()) {
            AppLogger::i(s("No version found in PostgreSQL, setting to current version: ") + current);
            writeRecord(tx, record, current);
        } else if (const int order = compareVersions(current, record.version); order < 0) {
            AppLogger::e(QStringLiteral("Version mismatch: Local version (%1) is lower than PostgreSQL version (%2). "
                                        "Update required.")
                             .arg(current, record.version));
            throw VersionMismatchException(current, record.version);
        } else if (order == 0) {
            AppLogger::i(s("App version matches PostgreSQL version: ") + current);
        } else {
            AppLogger::i(QStringLiteral("Local version (%1) is higher than PostgreSQL version (%2). Updating PostgreSQL.")
                             .arg(current, record.version));
            writeRecord(tx, record, current);
        }
        tx.commit();
    } catch (const VersionMismatchException&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(s("Error syncing version with PostgreSQL: ") + PostgresService::redactedError(error));
        throw;
    }
}

namespace {

// The start step and the sync run's check: a mismatch goes on, any other failure is logged.
void checkVersion(const std::function<void()>& check)
{
    AppLogger::i(s("Syncing app version with PostgreSQL..."));
    try {
        check();
        AppLogger::i(s("App version sync completed successfully"));
    } catch (const VersionMismatchException& mismatch) {
        AppLogger::e(s("Version mismatch detected: ") + mismatch.message());
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(s("Error syncing app version: ") + PostgresService::redactedError(error));
    }
}

}  // namespace

void PostgresService::syncAppVersion() const
{
    if (!dbname()) {
        AppLogger::w(s("Cannot sync app version: no user logged in"));
        return;
    }
    checkVersion([] { VersionService::syncVersionWithPostgres(); });
}

void PostgresService::syncAppVersion(pqxx::connection& connection) const
{
    checkVersion([&connection] {
        VersionService::syncVersionWithPostgres(connection, VersionService::getCurrentAppVersion());
    });
}

}  // namespace orvo
