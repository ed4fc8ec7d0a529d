/*
 * Brings tables of an existing SQLite file to their declared form by copying rows into a work
 * table that then takes the old name. Both toCurrent and repair end in rebuild, which picks one
 * SQL source expression per column; repair adds rules for NULLs, rows to leave out and repeats.
 * conformAll walks the declared schema, rebuilds just the tables whose stored text differs, and
 * settles the indexes last, since dropping a table takes its indexes along.
 */
#include "app/data/upgrade/table_rebuild.h"

#include "app/core/app_logger.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/table_info.h"
#include "app/data/tables/app_database_base.h"
#include "app/data/upgrade/legacy_schema.h"

#include <QSet>
#include <QStringList>

#include <optional>

#include <stdexcept>

namespace orvo {

namespace {

// rebuild cuts this many characters off the declared statement to put the work name in, so every
// declaration must start with exactly this text, quotes and single spaces included. For jobs that
// is 35 characters.
QString createPrefix(const QString& table)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (").arg(table);
}

// What sqlite_master keeps for the current declaration.
QString storedCurrentSql(const sql::TableInfo& info)
{
    // SQLite stores a CREATE TABLE without IF NOT EXISTS and without the closing semicolon but
    // keeps the rest as written, so even a change of spacing in a declaration makes a table count
    // as outdated.
    QString text = QString::fromUtf8(info.createSql).trimmed();
    if (text.endsWith(QLatin1Char(';'))) text.chop(1);
    text.replace(0, int(qstrlen("CREATE TABLE IF NOT EXISTS")), QStringLiteral("CREATE TABLE"));
    return text;
}

// Where the old row holds the column's value. An earlier release rewrote a
// reference through "<column>_new" (added, filled, old column dropped, then
// renamed) and could stop in between: what it wrote there is the reference.
std::optional<QString> sourceOf(const QStringList& old, const QString& name)
{
    const QString rewritten = name + QStringLiteral("_new");
    const QString own = QStringLiteral("o.\"%1\"").arg(name);
    // With both product_id_new and product_id present the result is COALESCE(o."product_id_new",
    // o."product_id"): rows not yet rewritten fall back to the old value. With neither, nullopt
    // tells the caller there is nothing to copy.
    if (!old.contains(rewritten)) return old.contains(name) ? std::optional<QString>(own) : std::nullopt;
    const QString partial = QStringLiteral("o.\"%1\"").arg(rewritten);
    return old.contains(name) ? QStringLiteral("COALESCE(%1, %2)").arg(partial, own) : partial;
}

// The flag's CASE passes NULL through so that the default can still fill it: for a NOT NULL flag
// with default 1, 5 becomes 1, 0 stays 0 and NULL becomes 1. A NOT NULL column with no default,
// other than a text id, is copied as it is, and the table's own constraint decides about a NULL.
QString copyExpression(const sql::ColumnInfo& column, const QString& old)
{
    QString value = old;
    if (column.kind == sql::ColumnKind::boolean) {
        value = QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN %1 <> 0 THEN 1 ELSE 0 END").arg(old);
    }
    if (column.nullable) return value;
    if (column.defaultSql) return QStringLiteral("COALESCE(%1, %2)").arg(value, QLatin1String(column.defaultSql));
    if (column.kind == sql::ColumnKind::text && qstrcmp(column.name, "id") == 0) {
        return QStringLiteral("COALESCE(%1, %2)").arg(value, TableRebuild::uuidExpression());
    }
    return value;
}

bool isRequired(const sql::ColumnInfo& column)
{
    return !column.nullable && !column.defaultSql && !column.autoIncrement;
}

// Index names are shared by the whole database, so one of the same name on another table would
// block the creation; hence the drop first.
void createIndexes(sql::Connection& c, const sql::TableInfo& info)
{
    for (const sql::IndexInfo& index : info.indexes) {
        c.exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(QLatin1String(index.name)).toStdString());
        c.exec(index.sql);
    }
}

}  // namespace

QString TableRebuild::uuidExpression()
{
    // The groups come out as 8-4-4-4-12 digits: substr from 2 cuts four hex digits to three,
    // making room for the version digit 4 and for one of 8, 9, a or b. SQLite's substr counts from
    // 1, hence 1 + (0 to 3).
    return QStringLiteral(
        "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' || "
        "substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || "
        "hex(randomblob(6)))");
}

void TableRebuild::toCurrent(sql::Connection& c, const QString& table, const Overrides& overrides)
{
    (void)rebuild(c, table, overrides, {});
}

int TableRebuild::repair(sql::Connection& c, const QString& table, const Repair& rules)
{
    Overrides overrides;
    if (LegacySchema::hasTable(c, table)) {
        const QStringList old = LegacySchema::columns(c, table);
        // The rule's value wraps the usual copy expression, so a column's own default wins over
        // it. A column without a source gets no override, which leaves rebuild to use the default
        // or throw.
        for (const sql::ColumnInfo& column : LegacySchema::current(table).columns) {
            const QString name = QString::fromLatin1(column.name);
            const auto source = sourceOf(old, name);
            if (rules.nullAs.contains(name) && source) {
                overrides.insert(name, QStringLiteral("COALESCE(%1, %2)")
                                           .arg(copyExpression(column, *source), rules.nullAs.value(name)));
            }
        }
    }
    const int left = rebuild(c, table, overrides, rules);
    if (left > 0) {
        AppLogger::w(QStringLiteral("Upgrade: %1 rows of %2 name nothing or repeat a key and were left out; the copy "
                                    "kept beside the file holds them")
                         .arg(left)
                         .arg(table));
    }
    return left;
}

int TableRebuild::rebuild(sql::Connection& c, const QString& table, const Overrides& overrides, const Repair& rules)
{
    const sql::TableInfo& info = LegacySchema::current(table);
    if (!LegacySchema::hasTable(c, table)) {
        c.exec(info.createSql);
        createIndexes(c, info);
        return 0;
    }
    const QStringList old = LegacySchema::columns(c, table);
    const QString work = table + QStringLiteral("__current");
    QString create = QString::fromUtf8(info.createSql);
    create.replace(0, int(createPrefix(table).size()), QStringLiteral("CREATE TABLE \"%1\" (").arg(work));
    c.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(work).toStdString());
    c.exec(create.toStdString());

    QStringList names;
    QStringList values;
    for (const sql::ColumnInfo& column : info.columns) {
        const QString name = QString::fromLatin1(column.name);
        QString value;
        const auto source = sourceOf(old, name);
        // An override comes first, so it can also supply a required column the old table never
        // had.
        if (overrides.contains(name)) {
            value = overrides.value(name);
        } else if (source) {
            value = copyExpression(column, *source);
        } else if (isRequired(column)) {
            throw std::runtime_error(QStringLiteral("The table %1 has no column %2 to fill its current form from")
                                         .arg(table, name)
                                         .toStdString());
        } else {
            continue;  // takes its default
        }
        names << LegacySchema::quoted(name);
        values << value;
    }
    QStringList kept;
    for (const QString& column : rules.required) {
        // A required column the old table lacks adds no condition, as the SELECT could not name
        // it.
        if (const auto source = sourceOf(old, column)) kept << QStringLiteral("%1 IS NOT NULL").arg(*source);
    }
    const qint64 before =
        c.queryValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table).toStdString())->integer();
    const auto copy = [&](const QStringList& from, const QStringList& where) {
        // Row order decides which of two repeating rows stays: the one stored first.
        return c.execute(
            QStringLiteral("INSERT %1INTO \"%2\" (%3) SELECT %4 FROM \"%5\" AS o%6 ORDER BY o.rowid")
                .arg(rules.dropRepeats ? QStringLiteral("OR IGNORE ") : QString(), work,
                     names.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")), table,
                     where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
                .toStdString());
    };
    const qsizetype idAt = names.indexOf(LegacySchema::quoted(QStringLiteral("id")));
    int copied = 0;
    if (rules.renumberRepeats && idAt >= 0 && old.contains(QStringLiteral("id"))) {
        // The first row of an id keeps it; a later one takes a new id from the key.
        c.exec(QStringLiteral("CREATE INDEX \"_upgrade_%1_id\" ON \"%1\" (id)").arg(table).toStdString());
        // The index just made turns this MIN into a lookup per row, and it goes with the old
        // table. Without the IS NULL test a row with a NULL id would fall out of both passes,
        // since the comparison and its NOT both give NULL.
        const QString first = QStringLiteral("(o.id IS NULL OR o.rowid = (SELECT MIN(x.rowid) FROM \"%1\" AS x "
                                             "WHERE x.id = o.id))")
                                  .arg(table);
        copied = copy(values, kept + QStringList{first});
        // Repeats go in after all the ids that are kept, so new keys cannot take one still to
        // come: ids 1, 2, 2, 3 are copied as 1, 2, 3, and the second 2 becomes 4.
        QStringList renumbered = values;
        renumbered[idAt] = QStringLiteral("NULL");
        copied += copy(renumbered, kept + QStringList{QStringLiteral("NOT ") + first});
    } else {
        copied = copy(values, kept);
    }
    // The old table must go before the rename frees no other way to its name, and the indexes
    // follow because the old ones held their names until this drop.
    c.exec(QStringLiteral("DROP TABLE \"%1\"").arg(table).toStdString());
    c.exec(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(work, table).toStdString());
    createIndexes(c, info);
    // Renumbered rows count as copied; of 10 rows, one without a required value and two ignored
    // repeats give 3.
    return int(before - copied);
}

bool TableRebuild::isCurrent(sql::Connection& c, const QString& table)
{
    const auto stored =
        c.queryValue("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
    // A table just rebuilt passes this test because RENAME writes the new name in double quotes,
    // as the declarations do.
    return stored && stored->type() == sql::SqlValue::Type::text &&
           stored->text() == storedCurrentSql(LegacySchema::current(table));
}

void TableRebuild::conformAll(sql::Connection& c)
{
    QSet<QString> wanted;
    for (const sql::TableInfo* info : db::AppDatabaseBase::allTables()) {
        const QString table = QString::fromLatin1(info->name);
        if (!LegacySchema::hasTable(c, table)) {
            c.exec(info->createSql);
        } else if (!isCurrent(c, table)) {
            toCurrent(c, table);
        }
        for (const sql::IndexInfo& index : info->indexes) wanted << QString::fromLatin1(index.name);
    }
    // Indexes of older forms (other names, other columns) go; the current ones are made as a new file has them.
    QHash<QString, QString> present;
    // Read after the table loop, because rebuilds have already replaced some indexes. Those with
    // NULL sql belong to PRIMARY KEY or UNIQUE constraints and cannot be dropped.
    for (const auto& row : c.query("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")) {
        present.insert(row.value(QStringLiteral("name")).text(), row.value(QStringLiteral("sql")).text());
    }
    QSet<QString> known;
    for (const sql::TableInfo* info : db::AppDatabaseBase::allTables()) known << QString::fromLatin1(info->name);
    for (const auto& row : c.query("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")) {
        const QString name = row.value(QStringLiteral("name")).text();
        if (!wanted.contains(name) && known.contains(row.value(QStringLiteral("tbl_name")).text())) {
            c.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name).toStdString());
        }
    }
    for (const sql::TableInfo* info : db::AppDatabaseBase::allTables()) {
        for (const sql::IndexInfo& index : info->indexes) {
            const QString name = QString::fromLatin1(index.name);
            // A missing index yields an empty string here, which differs from its declaration, so
            // it is created like one whose text has changed.
            if (present.value(name) == QLatin1String(index.sql)) continue;
            c.exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name).toStdString());
            c.exec(index.sql);
        }
    }
}

}  // namespace orvo
