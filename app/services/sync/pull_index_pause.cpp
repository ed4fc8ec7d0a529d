#include "app/services/sync/pull_index_pause.h"

#include "app/core/app_logger.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/table_info.h"
#include "base/sqlite/transaction.h"

#include <QHash>
#include <QSet>

namespace orvo {

PullIndexPause::PullIndexPause(sql::Connection& connection, const QStringList& tables,
                               const std::vector<sql::SchemaEntity>& schema, const QSet<QString>& keep)
    : connection_(connection), tables_(tables)
{
    QHash<QString, QString> declared;
    for (const sql::SchemaEntity& entity : schema)
        if (entity.kind == sql::SchemaEntity::Kind::index) declared.insert(QString::fromUtf8(entity.name), QString::fromUtf8(entity.sql));
    sql::Transaction transaction(connection_);
    // Unique indexes and constraints stay: the upsert's conflict target and
    // the file's own refusals rely on them.
    QSet<QString> plain;
    std::vector<sql::ResultRow> rows;
    for (const QString& table : tables_) {
        // Table names come from the sync's own configuration, never from input.
        for (const auto& row : connection_.query("PRAGMA index_list(" + table.toStdString() + ")"))
            if (row.value(QStringLiteral("unique")).integer() == 0 &&
                row.value(QStringLiteral("origin")).text() == QLatin1String("c"))
                plain.insert(row.value(QStringLiteral("name")).text());
        auto indexes = connection_.query("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                         "AND sql IS NOT NULL ORDER BY name",
                                         {table});
        rows.insert(rows.end(), std::make_move_iterator(indexes.begin()), std::make_move_iterator(indexes.end()));
    }
    for (const auto& row : rows) {
        const QString name = row.value(QStringLiteral("name")).text();
        const QString sql = row.value(QStringLiteral("sql")).text();
        // One the file holds in another form than the schema's is left alone:
        // the file's open could not make it again as it was.
        if (!plain.contains(name) || declared.value(name) != sql || keep.contains(name)) continue;
        dropped_.emplace_back(name, sql.toStdString());
    }
    for (const auto& [name, sql] : dropped_) connection_.exec("DROP INDEX " + name.toStdString());
    transaction.commit();
    if (!dropped_.empty())
        AppLogger::i(QStringLiteral("Filling %1 from empty: %2 indexes set aside until the pull ends")
                         .arg(tables_.join(QStringLiteral(", ")))
                         .arg(dropped_.size()));
}

PullIndexPause::~PullIndexPause()
{
    try {
        restore();
    } catch (const std::exception& error) {
        // The file's next open makes them (AppDatabase::prepareFile).
        AppLogger::e(QStringLiteral("Could not build the indexes of %1 again after a pull").arg(tables_.join(QStringLiteral(", "))), error);
    }
}

void PullIndexPause::restore()
{
    // One commit for them all: each commit that changes the schema makes the
    // UI thread's connection read the whole schema again. A writer of this
    // process waiting for the file ends the commit after the index being
    // built: it waits for that one index, not for all of them (half a second
    // on a grown account).
    while (!dropped_.empty()) {
        sql::Transaction transaction(connection_);
        std::size_t built = 0;
        do {
            const auto& [name, sql] = dropped_[dropped_.size() - 1 - built];
            // Another connection's open may have made it meanwhile.
            if (!connection_.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {name}))
                connection_.exec(sql);
            ++built;
        } while (built < dropped_.size() && connection_.waitingWriters() == 0);
        transaction.commit();
        dropped_.resize(dropped_.size() - built);
    }
}

}  // namespace orvo
