/*
 * Turns each LegacyTable into one CREATE TABLE text by walking today's columns and skipping or
 * altering those the entry lists. build runs these texts in list order and then stamps the
 * version, while createSql also serves tests that add a single table to a finished file.
 */
#include "tests/data/upgrade/legacy_shape.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/table_info.h"
#include "app/data/upgrade/legacy_schema.h"

#include <QStringList>

#include <algorithm>

namespace orvo::test {

namespace {

// Compares characters, since equal names from two literals need not share an address.
bool listed(const std::vector<const char*>& list, const char* name)
{
    return std::any_of(list.begin(), list.end(), [name](const char* item) { return qstrcmp(item, name) == 0; });
}

const char* typeOf(const sql::ColumnInfo& column)
{
    switch (column.kind) {
    case sql::ColumnKind::real: return "REAL";
    case sql::ColumnKind::text: return "TEXT";
    case sql::ColumnKind::bytes: return "BLOB";
    default: return "INTEGER";
    }
}

}  // namespace

QString LegacyShape::createSql(const LegacyTable& table)
{
    const sql::TableInfo& info = LegacySchema::current(QString::fromLatin1(table.name));
    QStringList parts;
    for (const sql::ColumnInfo& column : info.columns) {
        if (listed(table.without, column.name)) continue;
        // Changes the type alone; outside keyless tables, NOT NULL, default and constraint still
        // follow today's column.
        const bool integer = listed(table.integerColumns, column.name);
        QString part = QStringLiteral("%1 %2").arg(QLatin1String(column.name),
                                                   QLatin1String(integer ? "INTEGER" : typeOf(column)));
        // Stops at name and type, so even id becomes a plain column that may repeat or hold NULL.
        if (table.keyless) {
            parts << part;
            continue;
        }
        if (qstrcmp(column.name, "id") == 0 && table.integerKey) {
            parts << QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
            continue;
        }
        if (!column.nullable) part += QStringLiteral(" NOT NULL");
        if (column.defaultSql) part += QStringLiteral(" DEFAULT ") + QLatin1String(column.defaultSql);
        if (column.constraint) part += QLatin1Char(' ') + QLatin1String(column.constraint);
        parts << part;
    }
    // Columns must precede the table constraints below, or SQLite rejects the statement.
    for (const char* extra : table.extra) parts << QString::fromLatin1(extra);
    if (!table.keyless) {
        // An integerKey table already has its key inline, and a second PRIMARY KEY would fail.
        const bool textKey = !info.primaryKey.empty() && !table.integerKey &&
                             !info.columns[std::size_t(info.primaryKey.front())].autoIncrement;
        if (textKey) {
            QStringList key;
            for (int i : info.primaryKey) key << QLatin1String(info.columns[std::size_t(i)].name);
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
        }
        for (const auto& unique : info.uniqueKeys) {
            QStringList key;
            for (int i : unique) key << QLatin1String(info.columns[std::size_t(i)].name);
            // A key missing one column is dropped whole: UNIQUE (a, b) without b would otherwise
            // shrink to UNIQUE (a) and refuse rows that differ only in b.
            if (std::all_of(key.begin(), key.end(),
                            [&](const QString& k) { return !listed(table.without, qPrintable(k)); })) {
                parts << QStringLiteral("UNIQUE (%1)").arg(key.join(QStringLiteral(", ")));
            }
        }
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table.name), parts.join(QStringLiteral(", ")));
}

void LegacyShape::build(sql::Connection& c, const std::vector<LegacyTable>& tables, int version)
{
    // Without IF NOT EXISTS, the file must not hold these tables yet.
    for (const LegacyTable& table : tables) c.exec(createSql(table).toStdString());
    c.setUserVersion(version);
}

}  // namespace orvo::test
