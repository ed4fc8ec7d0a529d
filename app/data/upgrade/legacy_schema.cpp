#include "app/data/upgrade/legacy_schema.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/table_info.h"
#include "app/data/tables/app_database_base.h"

#include <stdexcept>

namespace orvo {

bool LegacySchema::hasTable(sql::Connection& c, const QString& table)
{
    return c.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).has_value();
}

QStringList LegacySchema::columns(sql::Connection& c, const QString& table)
{
    QStringList names;
    for (const auto& row : c.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table})) {
        names << row.value(QStringLiteral("name")).text();
    }
    return names;
}

bool LegacySchema::hasColumn(sql::Connection& c, const QString& table, const QString& column)
{
    return c.queryValue("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", {table, column}).has_value();
}

QString LegacySchema::columnType(sql::Connection& c, const QString& table, const QString& column)
{
    const auto type = c.queryValue("SELECT type FROM pragma_table_info(?) WHERE name = ?", {table, column});
    return type && type->type() == sql::SqlValue::Type::text ? type->text().toUpper() : QString();
}

bool LegacySchema::idIsPrimaryKey(sql::Connection& c, const QString& table)
{
    // A missing table counts as keyed, so a caller that rebuilds on false, as step 160 does,
    // leaves it alone. In the query below, pk is the column's place in the key counted from 1, and
    // 0 outside the key.
    if (!hasTable(c, table)) return true;
    return c.queryValue("SELECT 1 FROM pragma_table_info(?) WHERE name = 'id' AND pk > 0", {table}).has_value();
}

void LegacySchema::addColumn(sql::Connection& c, const QString& table, const QString& column,
                             const QString& declaration)
{
    if (!hasTable(c, table) || hasColumn(c, table, column)) return;
    // ALTER TABLE takes no bound parameters for names or declarations, hence the composed text.
    // SQLite accepts a NOT NULL column here only with a default that is not NULL.
    c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(table), quoted(column), declaration)
               .toStdString());
}

void LegacySchema::createCurrentTable(sql::Connection& c, const QString& table)
{
    c.exec(current(table).createSql);
}

const sql::TableInfo& LegacySchema::current(const QString& table)
{
    for (const sql::TableInfo* info : db::AppDatabaseBase::allTables()) {
        if (table == QLatin1String(info->name)) return *info;
    }
    throw std::logic_error("The current schema has no table " + table.toStdString());
}

QString LegacySchema::quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace orvo
