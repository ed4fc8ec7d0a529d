/*
 * Replaces a table's integer ids by text UUIDs through a temporary map from old to new id. run()
 * fills the map, rebuilds the table with the mapped ids, rewrites the referring columns from the
 * same map and then verifies the references. The map has to be complete before the rebuild,
 * because the old ids are gone from the table afterwards.
 */
#include "app/data/upgrade/id_conversion.h"

#include "app/core/app_logger.h"
#include "base/sqlite/connection.h"
#include "app/data/upgrade/legacy_schema.h"
#include "app/data/upgrade/reference_check.h"
#include "app/data/upgrade/table_rebuild.h"

#include <QSet>
#include <QUuid>

namespace orvo {

namespace {

// The OID namespace of RFC 4122: derived ids are the same on every installation.
const QUuid kDerivedIdNamespace(QStringLiteral("6ba7b812-9dad-11d1-80b4-00c04fd430c8"));

// Maps integer ids only; a row that already has a text id gets no entry and keeps its id in the
// rebuild.
void fillIdMap(sql::Connection& c, const QString& table, const QString& namePrefix)
{
    // Without a prefix or a remote_id column the query selects NULL in its place, so the loop
    // reads the same two columns and gives each row a random id.
    const bool derive = !namePrefix.isEmpty() && LegacySchema::hasColumn(c, table, QStringLiteral("remote_id"));
    const QString select = QStringLiteral("SELECT id, %1 AS remote_id FROM \"%2\" WHERE typeof(id) = 'integer'")
                               .arg(derive ? QStringLiteral("remote_id") : QStringLiteral("NULL"), table);
    auto read = c.prepare(select);
    auto insert = c.prepare("INSERT OR IGNORE INTO temp._upgrade_id_map (old_id, new_id) VALUES (?, ?)");
    while (read->step()) {
        const qint64 oldId = read->columnInt64(0);
        QString newId = read->isNull(1) ? IdConversion::randomId()
                                         : IdConversion::derivedId(namePrefix, read->columnInt64(1));
        insert->bind(1, oldId);
        insert->bind(2, newId);
        // Zero rows means that OR IGNORE dropped the insert, here because new_id is UNIQUE and the
        // derived id is already taken.
        if (insert->run() == 0) {
            // Two rows of one remote row: the later one keeps its own, random id.
            AppLogger::w(QStringLiteral("Upgrade: %1 row %2 shares its remote id with another row").arg(table).arg(oldId));
            insert->reset();
            insert->bind(1, oldId);
            insert->bind(2, IdConversion::randomId());
            (void)insert->run();
        }
        insert->reset();
    }
}

}  // namespace

// Hashes the prefix followed by the decimal number. Changing the prefix or the namespace would
// give the same remote row another id than on installations already converted.
QString IdConversion::derivedId(const QString& namePrefix, qint64 remoteId)
{
    return QUuid::createUuidV5(kDerivedIdNamespace, namePrefix + QString::number(remoteId))
        .toString(QUuid::WithoutBraces);
}

QString IdConversion::randomId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

int IdConversion::run(sql::Connection& c, const QString& table, const QString& namePrefix,
                      const std::vector<Reference>& references)
{
    if (!LegacySchema::hasTable(c, table)) return 0;
    const auto integers = c.queryValue(
        QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE typeof(id) = 'integer'").arg(table).toStdString());
    // Also makes a repeated run do nothing once the ids are text.
    if (!integers || integers->integer() == 0) return 0;

    QSet<QString> touched{table};
    for (const Reference& reference : references) touched << QString::fromLatin1(reference.table);
    // Set up before the first change and verified after the last one; keep that order.
    const ReferenceCheck check(c, touched);

    // Temporary tables live as long as the connection, and a leftover map would make the CREATE
    // fail.
    c.exec("DROP TABLE IF EXISTS temp._upgrade_id_map");
    c.exec("CREATE TEMP TABLE _upgrade_id_map (old_id INTEGER PRIMARY KEY, new_id TEXT NOT NULL UNIQUE)");
    fillIdMap(c, table, namePrefix);
    TableRebuild::toCurrent(
        c, table,
        {{QStringLiteral("id"),
          QStringLiteral("COALESCE((SELECT m.new_id FROM temp._upgrade_id_map AS m WHERE m.old_id = o.id), o.id)")}});

    for (const Reference& reference : references) {
        const QString child = QString::fromLatin1(reference.table);
        const QString column = QString::fromLatin1(reference.column);
        // Older files may lack the referring table's column, which leaves nothing to rewrite.
        if (!LegacySchema::hasColumn(c, child, column)) continue;
        // The map's INTEGER key makes SQLite compare a text '12' as the number 12.
        c.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = m.new_id FROM temp._upgrade_id_map AS m "
                              "WHERE m.old_id = \"%1\".\"%2\"")
                   .arg(child, column)
                   .toStdString());
        // Has to follow the rebuild and the update, since it compares with the new ids. With 12 in
        // the map and 99 not, a reference to 12 becomes its UUID, while 99 matches no row and is
        // set to NULL.
        if (reference.nullWhenMissing) {
            c.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = NULL WHERE \"%2\" IS NOT NULL AND "
                                  "\"%2\" NOT IN (SELECT p.id FROM \"%3\" AS p)")
                       .arg(child, column, table)
                       .toStdString());
        }
    }
    // Uses the count taken before the rebuild; counting now would no longer find those integer
    // ids.
    const int converted = int(integers->integer());
    c.exec("DROP TABLE temp._upgrade_id_map");
    check.verify();
    AppLogger::i(QStringLiteral("Upgrade: %1 ids of %2 now text").arg(converted).arg(table));
    return converted;
}

}  // namespace orvo
