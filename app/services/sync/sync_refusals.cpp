/*
 * Gathers the rows a server refused in one mutex-guarded list for the whole process. A table's
 * push hook, wired in by engineTable, ends in setAside, which logs the error, records the row and
 * answers skip. take then hands the list over and leaves it empty for the next collection.
 */
#include "app/services/sync/sync_refusals.h"

#include "app/core/app_logger.h"

#include <QMutex>
#include <QStringList>

namespace orvo {

namespace {

QMutex refusalsMutex;
std::vector<SyncRefusal> refusalsList;

}  // namespace

void SyncRefusals::record(const QString& entity, const QString& id, const QString& reason)
{
    QMutexLocker lock(&refusalsMutex);
    // One entry a row: a row refused again in the same run is named once.
    for (const SyncRefusal& r : refusalsList)
        if (r.entity == entity && r.id == id) return;
    refusalsList.push_back({entity, id, reason.trimmed()});
}

std::vector<SyncRefusal> SyncRefusals::take()
{
    QMutexLocker lock(&refusalsMutex);
    std::vector<SyncRefusal> out;
    // Handing over and emptying happen under one lock, so a refusal recorded meanwhile lands in
    // this list or the next, never in both.
    out.swap(refusalsList);
    return out;
}

bool SyncRefusals::isUniqueClash(const std::exception& error)
{
    // Lowered first so that case does not matter. 23505 is PostgreSQL's code for a unique
    // violation.
    const QString text = QString::fromUtf8(error.what()).toLower();
    return text.contains(QLatin1String("unique")) || text.contains(QLatin1String("23505")) ||
           text.contains(QLatin1String("duplicate"));
}

PushErrorAction SyncRefusals::setAside(const QString& entity, const SyncRow& row, const std::exception& error)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    AppLogger::e(QStringLiteral("The server refused %1 row %2; set aside for the next run").arg(entity, id), error);
    record(entity, id, QString::fromUtf8(error.what()));
    return PushErrorAction::skip;
}

SyncTableConfig::PushErrorHook SyncRefusals::setAsideHook(const QString& entity)
{
    return [entity](pqxx::connection&, const SyncRow& row, const std::exception& error,
                    const QString&) -> std::optional<PushErrorAction> { return setAside(entity, row, error); };
}

QString SyncRefusals::describe(const std::vector<SyncRefusal>& refusals)
{
    QStringList parts;
    // Only the reason's first line is shown: "duplicate key" followed by a detail line gives
    // "contacts 9: duplicate key".
    for (const SyncRefusal& r : refusals) parts << QStringLiteral("%1 %2: %3").arg(r.entity, r.id, r.reason.section(QLatin1Char('\n'), 0, 0));
    return parts.join(QStringLiteral("; "));
}

SyncTableConfig SyncRefusals::engineTable(const char* table, const sql::TableInfo& info, QList<SyncColumn> columns,
                                          std::initializer_list<const char*> dates)
{
    SyncTableConfig c;
    c.localTableName = QString::fromLatin1(table);
    c.remoteTable = QStringLiteral("public.") + c.localTableName;
    // Kept by address, so `info` must outlive the configuration.
    c.localTable = &info;
    c.columns = std::move(columns);
    QSet<QString> d;
    for (const char* name : dates) d.insert(QString::fromLatin1(name));
    c.dateColumns = d;
    c.onPushRecordError = setAsideHook(c.localTableName);
    return c;
}

}  // namespace orvo
