/*
 * Turns account tables keyed by integers into tables keyed by UUID, within a transaction the
 * caller owns. integerKeyed() decides whether a table is due, and fillMapping() pairs each old id
 * with a new one in a temporary table. After dropForeignKeysTo() has freed the table, rebuild()
 * copies its rows into a new form, while convertInPlace() swaps the key column of the existing
 * table. repoint() then carries the columns that refer to it over the same mapping. The mapping is
 * gone at commit, so the steps that share it must run in one transaction.
 */
#include "app/services/remote/uuid_key_conversion.h"

#include "app/core/app_logger.h"
#include "app/core/utf8.h"
#include "app/services/remote/remote_schema.h"
#include "app/services/remote/schema_resources.h"
#include "app/services/remote/sql_script.h"

#include <QRegularExpression>

#include <pqxx/dbtransaction>
#include <pqxx/result>

#include <set>
#include <tuple>
#include <stdexcept>
#include <vector>

namespace orvo {

namespace {

using utf8::s;

// Names of the steps' own lists: checked anyway, since they become SQL text.
std::string plainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch()) throw std::invalid_argument("not a plain identifier: " + name.toStdString());
    return name.toStdString();
}

std::string relation(const QString& table)
{
    // No quoting is needed, since plainName() admits only lower-case names.
    return "public." + plainName(table);
}

std::string mappingOf(const QString& table)
{
    // For products this is _products_uuid_mapping. It carries no schema, because temporary tables
    // live in the session's own one, which is searched first.
    return "_" + plainName(table) + "_uuid_mapping";
}

struct ColumnInfo {
    std::string name;
    std::string type;  // format_type
    bool notNull = false;
    // SQL text of the default, ready to be put into another statement; empty when the column has
    // none.
    std::optional<std::string> defaultExpr;
};

std::vector<ColumnInfo> columnsOf(pqxx::dbtransaction& tx, const std::string& qualified)
{
    // The regclass cast throws when the table does not exist. Numbers above zero leave out system
    // columns, and a dropped column keeps its row in pg_attribute until it is filtered here.
    const pqxx::result r = tx.exec_params(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, pg_get_expr(d.adbin, d.adrelid) "
        "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        qualified);
    std::vector<ColumnInfo> out;
    for (const auto& row : r) {
        ColumnInfo c{row[0].c_str(), row[1].c_str(), row[2].as<bool>(), std::nullopt};
        if (!row[3].is_null()) c.defaultExpr = row[3].c_str();
        out.push_back(std::move(c));
    }
    return out;
}

bool hasNulls(pqxx::dbtransaction& tx, const std::string& qualified, const std::string& column)
{
    // LIMIT 1 lets the check stop at the first empty value. The table name goes in as given, so it
    // must come from relation().
    return !tx.exec("SELECT 1 FROM " + qualified + " WHERE " + tx.quote_name(column) + " IS NULL LIMIT 1").empty();
}

// The user triggers of a table that are switched on, switched off while the
// conversion rewrites its rows: a re-keyed row is not a change of stock and
// keeps its update stamp.
class UserTriggersOff {
public:
    UserTriggersOff(pqxx::dbtransaction& tx, const std::string& qualified) : tx_(tx), table_(qualified)
    {
        // Triggers that are already off are not collected, so restore() does not switch them on.
        for (const auto& row : tx.exec_params("SELECT tgname FROM pg_trigger WHERE tgrelid = $1::regclass "
                                              "AND NOT tgisinternal AND tgenabled <> 'D'",
                                              qualified))
            names_.push_back(row[0].c_str());
        for (const std::string& name : names_)
            tx_.exec0("ALTER TABLE " + table_ + " DISABLE TRIGGER " + tx_.quote_name(name));
    }
    // No destructor calls this: after an exception the transaction is rolled back, which undoes
    // the switching off as well. On success it has to be called before the work is committed.
    void restore()
    {
        for (const std::string& name : names_)
            tx_.exec0("ALTER TABLE " + table_ + " ENABLE TRIGGER " + tx_.quote_name(name));
        names_.clear();
    }

private:
    pqxx::dbtransaction& tx_;
    std::string table_;
    std::vector<std::string> names_;
};

// What goes with a column when it is dropped, to be made again on the
// re-pointed column of the same name.
struct ColumnDependants {
    std::vector<std::string> constraints;  // ADD CONSTRAINT clauses
    std::vector<std::string> indexes;      // CREATE INDEX statements
    std::vector<std::pair<std::string, bool>> triggers;  // definition, switched off
    // Runs parallel to triggers: the same index means the same trigger.
    std::vector<std::string> triggerNames;
};

ColumnDependants dependantsOf(pqxx::dbtransaction& tx, const std::string& qualified, const std::string& column)
{
    ColumnDependants out;
    // Both parameters are used inside this subquery, so every query built with it must pass the
    // table first and the column second.
    const std::string attnum = "(SELECT attnum FROM pg_attribute WHERE attrelid = $1::regclass AND attname = $2)";
    // Unique, check and exclusion constraints are read, including those that span further columns.
    // Foreign keys are left out because replaceForeignKey() makes them against the new key.
    for (const auto& row : tx.exec_params("SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                                          "WHERE conrelid = $1::regclass AND contype IN ('u', 'c', 'x') AND " +
                                              attnum + " = ANY(conkey) ORDER BY conname",
                                          qualified, column))
        out.constraints.push_back(tx.quote_name(row[0].c_str()) + " " + row[1].c_str());
    // pg_depend also knows columns used in an index expression or condition. An index that belongs
    // to a constraint is skipped, since adding the constraint makes it again. DISTINCT is needed
    // because one index can refer to the column several times.
    for (const auto& row : tx.exec_params(
             "SELECT DISTINCT pg_get_indexdef(d.objid) FROM pg_depend d JOIN pg_class i ON i.oid = d.objid "
             "WHERE d.classid = 'pg_class'::regclass AND d.refobjid = $1::regclass AND d.refobjsubid = " + attnum +
                 " AND i.relkind = 'i' AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = d.objid)",
             qualified, column))
        out.indexes.push_back(row[0].c_str());
    // These are triggers that name the column, such as UPDATE OF column or a WHEN condition.
    // PostgreSQL refuses to drop the column while they exist.
    for (const auto& row : tx.exec_params(
             "SELECT DISTINCT t.tgname, pg_get_triggerdef(t.oid), t.tgenabled = 'D' FROM pg_depend d "
             "JOIN pg_trigger t ON t.oid = d.objid WHERE d.classid = 'pg_trigger'::regclass "
             "AND d.refobjid = $1::regclass AND d.refobjsubid = " + attnum + " AND NOT t.tgisinternal",
             qualified, column)) {
        out.triggerNames.push_back(row[0].c_str());
        out.triggers.emplace_back(row[1].c_str(), row[2].as<bool>());
    }
    return out;
}

void restoreDependants(pqxx::dbtransaction& tx, const std::string& qualified, const ColumnDependants& dependants)
{
    for (const std::string& clause : dependants.constraints) tx.exec0("ALTER TABLE " + qualified + " ADD CONSTRAINT " + clause);
    for (const std::string& index : dependants.indexes) tx.exec0(index);
    for (std::size_t i = 0; i < dependants.triggers.size(); ++i) {
        tx.exec0(dependants.triggers[i].first);
        // A newly created trigger is switched on, so one that was off before has to be switched
        // off again.
        if (dependants.triggers[i].second)
            tx.exec0("ALTER TABLE " + qualified + " DISABLE TRIGGER " + tx.quote_name(dependants.triggerNames[i]));
    }
}

// Keeps NOT NULL when every row found its new key.
void restoreNotNull(pqxx::dbtransaction& tx, const QString& table, const std::string& column, const QString& parent)
{
    const std::string qualified = relation(table);
    // SET NOT NULL would fail on a single empty value and end the whole step, so the rows are
    // counted for the log and the column stays nullable.
    if (hasNulls(tx, qualified, column)) {
        const auto n = tx.exec1("SELECT count(*) FROM " + qualified + " WHERE " + tx.quote_name(column) + " IS NULL")[0]
                           .as<long long>();
        AppLogger::w(QStringLiteral("%1 rows of %2.%3 point at no row of %4; their %3 is left empty")
                         .arg(n)
                         .arg(table, QString::fromStdString(column), parent));
        return;
    }
    tx.exec0("ALTER TABLE " + qualified + " ALTER COLUMN " + tx.quote_name(column) + " SET NOT NULL");
}

// Renames `<table>_new_*` constraints and indexes to `<table>_*`, the names a
// table made under its own name carries.
void renameRebuiltObjects(pqxx::dbtransaction& tx, const QString& table)
{
    const std::string t = plainName(table);
    // An automatic name such as products_new_pkey has the prefix products_new_ cut off and becomes
    // products_pkey. starts_with() is used because an underscore in a LIKE pattern would match any
    // character.
    const std::string prefix = t + "_new_";
    for (const auto& row : tx.exec_params("SELECT conname FROM pg_constraint WHERE conrelid = $1::regclass "
                                          "AND starts_with(conname, $2)",
                                          relation(table), prefix))
        tx.exec0("ALTER TABLE " + relation(table) + " RENAME CONSTRAINT " + tx.quote_name(row[0].c_str()) + " TO " +
                 tx.quote_name(t + "_" + std::string(row[0].c_str()).substr(prefix.size())));
    // Renaming a constraint renames its index too, so this second pass finds only the indexes that
    // stand alone. It must therefore come after the first.
    for (const auto& row : tx.exec_params("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                          "WHERE i.indrelid = $1::regclass AND starts_with(c.relname, $2)",
                                          relation(table), prefix))
        tx.exec0("ALTER INDEX public." + tx.quote_name(row[0].c_str()) + " RENAME TO " +
                 tx.quote_name(t + "_" + std::string(row[0].c_str()).substr(prefix.size())));
}

// The value of a copied column: cast to the new type, REAL through its text
// form (12.34 stays 12.34), an empty value of a NOT NULL column taking the
// column's default. A NOT NULL column without default that the old rows
// leave empty stays nullable rather than losing those rows.
std::string copiedValue(pqxx::dbtransaction& tx, const std::string& oldTable, const std::string& newTable,
                        const ColumnInfo& c, const std::string& oldType)
{
    // The alias o is the one rebuild() gives the old table in its INSERT.
    const std::string source = "o." + tx.quote_name(c.name);
    // A direct cast would carry the rounding of REAL along: 12.34 would arrive as
    // 12.34000015258789.
    std::string value = (oldType == "real" && c.type == "double precision") ? source + "::text::double precision"
                                                                            : "CAST(" + source + " AS " + c.type + ")";
    if (!c.notNull) return value;
    if (c.defaultExpr) return "COALESCE(" + value + ", " + *c.defaultExpr + ")";
    if (hasNulls(tx, oldTable, c.name)) {
        AppLogger::w(QStringLiteral("%1.%2 has empty values; the column stays nullable")
                         .arg(QString::fromStdString(oldTable), QString::fromStdString(c.name)));
        // This changes the new table before the INSERT runs, which would otherwise fail on the
        // first empty value.
        tx.exec0("ALTER TABLE " + newTable + " ALTER COLUMN " + tx.quote_name(c.name) + " DROP NOT NULL");
    }
    return value;
}

// A table's own indexes, constraints and triggers beside its primary key.
struct TableObjects {
    std::vector<std::pair<std::string, std::string>> constraints;  // name, definition
    std::vector<std::pair<std::string, std::string>> indexes;      // name, statement
    std::vector<std::tuple<std::string, std::string, bool>> triggers;  // name, statement, switched off
};

// Leaves out what stands on the replaced key column, which the new form
// does not have in that type.
TableObjects objectsOf(pqxx::dbtransaction& tx, const std::string& qualified, const std::string& keyColumn)
{
    // The %1 is filled with the oid expression of each query, while $1 and $2 stay query
    // parameters for the table and the key column. When the table has no such column the
    // comparison is never true and nothing is left out.
    const std::string notOnKey =
        " AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = %1 AND d.refobjid = $1::regclass "
        "AND d.refobjsubid = (SELECT attnum FROM pg_attribute WHERE attrelid = $1::regclass AND attname = $2))";
    const auto on = [&](const char* oid) { return QString::fromStdString(notOnKey).arg(QLatin1String(oid)).toStdString(); };
    TableObjects out;
    // The primary key and the table's own foreign keys are not read here, so the new form or a
    // later replaceForeignKey() has to supply them.
    for (const auto& row : tx.exec_params("SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint k "
                                          "WHERE conrelid = $1::regclass AND contype IN ('u', 'c', 'x')" +
                                              on("k.oid") + " ORDER BY conname",
                                          qualified, keyColumn))
        out.constraints.emplace_back(row[0].c_str(), row[1].c_str());
    for (const auto& row : tx.exec_params("SELECT c.relname, pg_get_indexdef(i.indexrelid) FROM pg_index i "
                                          "JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = $1::regclass "
                                          "AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)" +
                                              on("i.indexrelid") + " ORDER BY c.relname",
                                          qualified, keyColumn))
        out.indexes.emplace_back(row[0].c_str(), row[1].c_str());
    for (const auto& row : tx.exec_params("SELECT tgname, pg_get_triggerdef(g.oid), tgenabled = 'D' FROM pg_trigger g "
                                          "WHERE tgrelid = $1::regclass AND NOT tgisinternal" +
                                              on("g.oid") + " ORDER BY tgname",
                                          qualified, keyColumn))
        out.triggers.emplace_back(row[0].c_str(), row[1].c_str(), row[2].as<bool>());
    return out;
}

// Makes again on the table of that name what it does not have under the same name.
void recreateObjects(pqxx::dbtransaction& tx, const std::string& qualified, const TableObjects& objects)
{
    // The stored index and trigger statements name the table itself, so this works only once the
    // new table carries the old name.
    for (const auto& [name, definition] : objects.constraints) {
        if (tx.exec_params("SELECT 1 FROM pg_constraint WHERE conrelid = $1::regclass AND conname = $2", qualified, name)
                .empty())
            tx.exec0("ALTER TABLE " + qualified + " ADD CONSTRAINT " + tx.quote_name(name) + " " + definition);
    }
    for (const auto& [name, statement] : objects.indexes) {
        // Index names are unique within a schema, not within a table, so the search covers all of
        // public.
        if (tx.exec_params("SELECT 1 FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relname = $1", name)
                .empty())
            tx.exec0(statement);
    }
    for (const auto& [name, statement, off] : objects.triggers) {
        if (!tx.exec_params("SELECT 1 FROM pg_trigger WHERE tgrelid = $1::regclass AND tgname = $2", qualified, name)
                 .empty())
            continue;
        tx.exec0(statement);
        if (off) tx.exec0("ALTER TABLE " + qualified + " DISABLE TRIGGER " + tx.quote_name(name));
    }
}

}  // namespace

bool UuidKeyConversion::tableExists(pqxx::dbtransaction& tx, const QString& table)
{
    // information_schema shows only what the current role may access, and it lists views as well.
    return !tx.exec_params("SELECT 1 FROM information_schema.tables WHERE table_schema = 'public' AND table_name = $1",
                           table.toStdString())
                .empty();
}

std::optional<QString> UuidKeyConversion::columnType(pqxx::dbtransaction& tx, const QString& table,
                                                     const QString& column)
{
    // data_type gives the long spelling without length, such as integer or character varying,
    // which the comparisons in this code rely on. A missing table and a missing column both give
    // nullopt.
    const pqxx::result r = tx.exec_params("SELECT lower(data_type) FROM information_schema.columns "
                                          "WHERE table_schema = 'public' AND table_name = $1 AND column_name = $2",
                                          table.toStdString(), column.toStdString());
    if (r.empty()) return std::nullopt;
    return QString::fromUtf8(r[0][0].c_str());
}

bool UuidKeyConversion::integerKeyed(pqxx::dbtransaction& tx, const QString& table)
{
    // Every case but an integer type is logged and answered with false, so a table that is already
    // converted is left alone when its step runs again.
    const auto type = columnType(tx, table, s("id"));
    if (!type) {
        AppLogger::i(QStringLiteral("public.%1 does not exist or has no id column - skipping UUID migration").arg(table));
        return false;
    }
    if (*type == QLatin1String("uuid")) {
        AppLogger::i(QStringLiteral("public.%1.id is already UUID - skipping migration").arg(table));
        return false;
    }
    if (*type != QLatin1String("integer") && *type != QLatin1String("smallint") && *type != QLatin1String("bigint")) {
        AppLogger::i(QStringLiteral("public.%1.id type is %2 - skipping UUID migration").arg(table, *type));
        return false;
    }
    AppLogger::i(QStringLiteral("Migrating public.%1.id from %2 to UUID...").arg(table, *type));
    return true;
}

void UuidKeyConversion::fillMapping(pqxx::dbtransaction& tx, const QString& table)
{
    const std::string mapping = mappingOf(table);
    // pg_temp confines the drop to this session's mapping from an earlier call; an ordinary table
    // of that name is not touched.
    tx.exec0("DROP TABLE IF EXISTS pg_temp." + mapping);
    // BIGINT takes every integer type integerKeyed() lets through. The primary key rejects a
    // doubled or empty id, so one old id can never lead to two new ones.
    tx.exec0("CREATE TEMP TABLE " + mapping +
             " (old_id BIGINT PRIMARY KEY, new_id UUID NOT NULL DEFAULT gen_random_uuid()) ON COMMIT DROP");
    // Must run while id is still the integer: a row with id 7 becomes the pair of 7 and a random
    // UUID.
    tx.exec0("INSERT INTO " + mapping + " (old_id) SELECT id FROM " + relation(table));
}

void UuidKeyConversion::dropForeignKeysTo(pqxx::dbtransaction& tx, const QString& table)
{
    // This finds keys from any schema, and also those of the table to itself. They are not
    // remembered; repoint() makes one again only when its reference names it.
    const pqxx::result keys = tx.exec_params(
        "SELECT n.nspname, c.relname, con.conname FROM pg_constraint con "
        "JOIN pg_class c ON c.oid = con.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE con.contype = 'f' AND con.confrelid = $1::regclass",
        relation(table));
    for (const auto& row : keys) {
        AppLogger::i(QStringLiteral("Dropping FK: %1.%2.%3")
                         .arg(QString::fromUtf8(row[0].c_str()), QString::fromUtf8(row[1].c_str()),
                              QString::fromUtf8(row[2].c_str())));
        // These names come from the catalogue and can hold any character, so they are quoted
        // instead of checked.
        tx.exec0("ALTER TABLE " + tx.quote_name(row[0].c_str()) + "." + tx.quote_name(row[1].c_str()) +
                 " DROP CONSTRAINT IF EXISTS " + tx.quote_name(row[2].c_str()));
    }
}

// Copies the table into <table>_new and puts that in its place. createNew must make a table of
// that name with id and old_id. Foreign keys from other tables must be gone beforehand, because
// the old table is dropped without cascade. The expressions in keys may use the alias o for the
// old table and, with the standard join, m for the mapping.
void UuidKeyConversion::rebuild(pqxx::dbtransaction& tx, const QString& table, const std::string& createNew,
                                const std::map<QString, QString>& fixed, const RowKeys& keys)
{
    const std::string oldTable = relation(table);
    const std::string newTable = relation(table + s("_new"));
    // Left over by an earlier release's interrupted run.
    tx.exec0("DROP TABLE IF EXISTS " + newTable + " CASCADE");
    tx.exec0(createNew);

    const std::vector<ColumnInfo> oldColumns = columnsOf(tx, oldTable);
    std::set<std::string> known;
    for (const ColumnInfo& c : columnsOf(tx, newTable)) known.insert(c.name);
    // Columns this form does not know keep their data.
    for (const ColumnInfo& c : oldColumns) {
        if (c.name == "id" || c.name == keys.replacedColumn || known.count(c.name)) continue;
        // The column is added with its type only; its default and NOT NULL do not come along.
        tx.exec0("ALTER TABLE " + newTable + " ADD COLUMN " + tx.quote_name(c.name) + " " + c.type);
        AppLogger::i(QStringLiteral("Keeping column %1 of public.%2").arg(QString::fromStdString(c.name), table));
    }
    std::map<std::string, std::string> oldTypes;
    for (const ColumnInfo& c : oldColumns) oldTypes[c.name] = c.type;

    std::string targets = "id, old_id";
    std::string values = keys.id + ", " + keys.oldId;
    // The columns are read again so that those just added are copied too. Targets and values grow
    // in step, since the INSERT matches them by position.
    for (const ColumnInfo& c : columnsOf(tx, newTable)) {
        if (c.name == "id" || c.name == "old_id") continue;
        std::string value;
        // A fixed expression wins over the old value. A column that has neither is not named in
        // the INSERT and takes its default.
        if (const auto f = fixed.find(QString::fromStdString(c.name)); f != fixed.end()) {
            value = f->second.toStdString();
        } else if (oldTypes.count(c.name) && c.name != keys.replacedColumn) {
            value = copiedValue(tx, oldTable, newTable, c, oldTypes[c.name]);
        } else {
            continue;
        }
        targets += ", " + tx.quote_name(c.name);
        values += ", " + value;
    }
    const std::string join = keys.join.empty() ? "JOIN " + mappingOf(table) + " m ON m.old_id = o.id" : keys.join;
    // The standard join is an inner one: an old row without a mapping entry is not copied.
    tx.exec0("INSERT INTO " + newTable + " (" + targets + ") SELECT " + values + " FROM " + oldTable + " o " + join);

    // Has to be read before the drop, which removes these definitions from the catalogue.
    const TableObjects carried = objectsOf(tx, oldTable, keys.replacedColumn);
    // Without cascade: an object of someone else that needs the old table
    // stops the step rather than vanishing with it.
    tx.exec0("DROP TABLE " + oldTable);
    tx.exec0("ALTER TABLE " + newTable + " RENAME TO " + plainName(table));
    // Comes before recreateObjects(), which compares by name: once products_new_name_key is called
    // products_name_key, the old constraint of that name is not added a second time.
    renameRebuiltObjects(tx, table);
    recreateObjects(tx, oldTable, carried);
}

namespace {

// The column lines of public.<table> as the schema file `file` declares it:
// from the new line after "(" to the new line before ");".
std::string_view declaredColumns(const QString& table, const char* file)
{
    const std::string_view script = SchemaResources::text(file);
    const std::string head = "CREATE TABLE IF NOT EXISTS " + relation(table) + " (";
    const std::size_t start = script.find(head);
    // The closing bracket must start a line, so brackets within a column, as in a numeric type, do
    // not end the search.
    const std::size_t end = start == std::string_view::npos ? start : script.find("\n);", start);
    if (end == std::string_view::npos)
        throw std::logic_error(std::string(file) + " declares no table " + relation(table));
    const std::size_t from = start + head.size();
    // The result starts with the new line after the opening bracket and ends with the one before
    // the closing bracket. It is a view into the embedded text, not a copy.
    return script.substr(from, end + 1 - from);
}

}  // namespace

std::string UuidKeyConversion::declaredTable(const QString& table, const char* file)
{
    // The result is meant as createNew for rebuild(), which fills id and old_id, so the file's
    // columns must include both.
    return "\nCREATE TABLE " + relation(table) + "_new (" + std::string(declaredColumns(table, file)) + ")";
}

std::string UuidKeyConversion::keyedTable(const QString& table, const char* file, bool pushed)
{
    const std::string_view columns = declaredColumns(table, file);
    // From the end of the key's line to the start of the stamps' first line.
    const std::size_t from = columns.find('\n', 1);
    const std::size_t stamps = from == std::string_view::npos ? from : columns.find("\n  created_at ", from);
    if (stamps == std::string_view::npos)
        throw std::logic_error(std::string(file) + ": " + relation(table) + " does not end in its stamps");
    std::string text = "\nCREATE TABLE " + relation(table) + "_new (\n  id UUID NOT NULL PRIMARY KEY,\n"
                       "  old_id BIGINT,";
    // The piece begins and ends with a new line, so it fits between the two literals. With no
    // column between key and stamps, both positions are equal and just one new line is added.
    text.append(columns.substr(from, stamps + 1 - from));
    // From created_at on, the file's text is not used; these stamps replace it.
    text += "  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),\n  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),\n"
            "  deleted_at TIMESTAMPTZ";
    if (pushed) text += ",\n  is_pushed BOOLEAN NOT NULL DEFAULT false";
    return text + "\n)";
}

void UuidKeyConversion::rebuild(pqxx::dbtransaction& tx, const QString& table, const std::string& createNew,
                                const std::map<QString, QString>& fixed)
{
    rebuild(tx, table, createNew, fixed, RowKeys());
}

// Moves one referring column from the old ids to the new ones. Unless the column is already UUID,
// fillMapping() must have run for the parent in this transaction. When a foreign key is named, the
// parent must already have its UUID primary key.
void UuidKeyConversion::repoint(pqxx::dbtransaction& tx, const QString& parent, const Reference& reference)
{
    const auto type = columnType(tx, reference.table, reference.column);
    // A table or column this database does not have is passed over without an error.
    if (!type) return;
    const std::string table = relation(reference.table);
    const std::string column = plainName(reference.column);
    const std::string fresh = plainName(reference.column + s("_new"));
    // A column that is already UUID skips the rewriting but still gets its foreign key made anew
    // below.
    if (*type != QLatin1String("uuid")) {
        // This and the dependants are read first, because dropping the column takes them along.
        const bool notNull = tx.exec_params1("SELECT attnotnull FROM pg_attribute WHERE attrelid = $1::regclass "
                                             "AND attname = $2",
                                             table, column)[0]
                                 .as<bool>();
        const ColumnDependants dependants = dependantsOf(tx, table, column);
        for (const std::string& name : dependants.triggerNames)
            tx.exec0("DROP TRIGGER " + tx.quote_name(name) + " ON " + table);
        // Created after the column's own triggers are dropped, so restore() does not name a
        // trigger that is gone.
        UserTriggersOff triggersOff(tx, table);
        tx.exec0("ALTER TABLE " + table + " ADD COLUMN IF NOT EXISTS " + fresh + " UUID");
        // The text form serves a column that stores ids as text: '7' finds old id 7, but '007'
        // finds nothing.
        const std::string match = reference.matchAsText ? "m.old_id::text = t." + column + "::text"
                                                        : "m.old_id = t." + column;
        // A value without a mapping entry stays NULL in the new column; restoreNotNull() reports
        // such rows if the column was NOT NULL.
        tx.exec0("UPDATE " + table + " t SET " + fresh + " = m.new_id FROM " + mappingOf(parent) + " m WHERE " + match);
        tx.exec0("ALTER TABLE " + table + " DROP COLUMN " + column);
        tx.exec0("ALTER TABLE " + table + " RENAME COLUMN " + fresh + " TO " + column);
        triggersOff.restore();
        // Only now does the column have its old name again, which the saved definitions use.
        restoreDependants(tx, table, dependants);
        if (notNull) restoreNotNull(tx, reference.table, column, parent);
    }
    if (!reference.foreignKey.isEmpty())
        replaceForeignKey(tx, reference.table, reference.foreignKey, reference.column, parent, reference.onDelete);
}

void UuidKeyConversion::replaceForeignKey(pqxx::dbtransaction& tx, const QString& table, const QString& name,
                                          const QString& column, const QString& parent, const QString& onDelete)
{
    const std::string t = relation(table);
    const std::string n = plainName(name);
    tx.exec0("ALTER TABLE " + t + " DROP CONSTRAINT IF EXISTS " + n);
    // PostgreSQL checks the existing rows here, so a value without a parent row fails the step,
    // while NULL passes. onDelete enters the SQL as written and must be an action such as CASCADE
    // or SET NULL.
    tx.exec0("ALTER TABLE " + t + " ADD CONSTRAINT " + n + " FOREIGN KEY (" + plainName(column) + ") REFERENCES " +
             relation(parent) + " (id) ON DELETE " + onDelete.toStdString());
}

// Keeps the table and replaces only its key column, leaving the integer in old_id. It does not use
// the temporary mapping: the new ids are made in the rows themselves.
void UuidKeyConversion::convertInPlace(pqxx::dbtransaction& tx, const QString& table, bool withDefault)
{
    const std::string t = relation(table);
    // The primary key cannot be dropped while foreign keys refer to it.
    dropForeignKeysTo(tx, table);
    UserTriggersOff triggersOff(tx, t);
    tx.exec0("ALTER TABLE " + t + " ADD COLUMN IF NOT EXISTS old_id BIGINT, ADD COLUMN IF NOT EXISTS id_uuid UUID");
    // Values already present in either column win, so only the gaps are filled.
    tx.exec0("UPDATE " + t + " SET old_id = COALESCE(old_id, id), id_uuid = COALESCE(id_uuid, gen_random_uuid())");
    // The key's name is looked up because it need not be <table>_pkey; a table without a primary
    // key simply has nothing to drop.
    const pqxx::result key = tx.exec_params("SELECT conname FROM pg_constraint WHERE conrelid = $1::regclass "
                                            "AND contype = 'p'",
                                            t);
    if (!key.empty()) tx.exec0("ALTER TABLE " + t + " DROP CONSTRAINT " + tx.quote_name(key[0][0].c_str()));
    tx.exec0("ALTER TABLE " + t + " DROP COLUMN id");
    tx.exec0("ALTER TABLE " + t + " RENAME COLUMN id_uuid TO id");
    tx.exec0("ALTER TABLE " + t + " ADD CONSTRAINT " + plainName(table + s("_pkey")) + " PRIMARY KEY (id)");
    // Without this default, an INSERT that gives no id fails on the primary key.
    if (withDefault) tx.exec0("ALTER TABLE " + t + " ALTER COLUMN id SET DEFAULT gen_random_uuid()");
    triggersOff.restore();
}

void UuidKeyConversion::addTableConventions(pqxx::dbtransaction& tx, const QString& table)
{
    // The trigger's function may predate this database's first release.
    tx.exec(RemoteSchema::script(RemoteSchema::part("01_updated_at_function.sql")).toStdString());
    tx.exec(SqlScript::updatedAtTrigger(table).toStdString());
    // Both generated scripts drop what they create first, so a table that already has them can go
    // through here again.
    tx.exec(SqlScript::rowSecurity(table).toStdString());
}

void UuidKeyConversion::addConstraintWhenMissing(pqxx::dbtransaction& tx, const QString& table, const QString& name,
                                                 const QString& definition)
{
    tx.exec(SqlScript::constraintWhenMissing(table, name, definition).toStdString());
}

}  // namespace orvo
