/*
 * Turns a table description (TableInfo) and a mask of present columns into the SQL that Table
 * runs, and answers questions about columns and keys. The write builders walk the columns in table
 * order, so the SQL text follows from the mask and the binder can fill the parameters in one pass.
 * Statements whose text is fixed by table, kind and mask are prepared under a StatementKey; those
 * with caller-written SQL or another conflict target are prepared from their text. Table runs its
 * checks first, and some builders rely on that for a mask that gives valid SQL.
 */
#include "base/sqlite/table_base.h"

#include "base/sqlite/sql_error.h"

#include <cstring>
#include <stdexcept>

namespace orvo::sql {

namespace {

// Double quotes let a column named like an SQL keyword, such as "order", work as an identifier.
// The name is copied as it stands, so it must contain no double quote.
std::string quoted(const char* name)
{
    std::string s;
    s.reserve(std::strlen(name) + 2);
    s += '"';
    s += name;
    s += '"';
    return s;
}

}  // namespace

// A null connection is accepted: names, descriptors and checks still work, and connection() throws
// once a statement is needed. hasAlias_ is set in the initializer list because the body moves
// `alias` away.
TableBase::TableBase(Connection* connection, const TableInfo& info, QString alias)
    : connection_(connection), info_(&info), hasAlias_(!alias.isEmpty())
{
    aliasedName_ = hasAlias_ ? std::move(alias) : QString::fromUtf8(info.name);
}

// The column map is left out: a unique_ptr cannot be copied, and the copy builds its own on first
// use.
TableBase::TableBase(const TableBase& other)
    : connection_(other.connection_), info_(other.info_), aliasedName_(other.aliasedName_), hasAlias_(other.hasAlias_)
{
}

TableBase::~TableBase() = default;

Connection& TableBase::connection() const
{
    if (!connection_) throw std::logic_error("This table object is not attached to a database");
    return *connection_;
}

std::vector<Column> TableBase::columns() const
{
    std::vector<Column> list;
    list.reserve(info_->columns.size());
    for (const ColumnInfo& c : info_->columns) list.emplace_back(&c, aliasedName_);
    return list;
}

Column TableBase::column(int position) const
{
    // at() throws std::out_of_range for a bad position, including a negative one, which becomes a
    // huge std::size_t.
    return Column(&info_->columns.at(std::size_t(position)), aliasedName_);
}

const QHash<QString, Column>& TableBase::columnsByName() const
{
    // Filling a const object's cache here takes no lock, so two threads must not share a table
    // object. The returned reference lives as long as this object.
    if (!byName_) {
        auto map = std::make_unique<QHash<QString, Column>>();
        for (const ColumnInfo& c : info_->columns) map->insert(QString::fromUtf8(c.name), Column(&c, aliasedName_));
        byName_ = std::move(map);
    }
    return *byName_;
}

std::vector<Column> TableBase::primaryKey() const
{
    std::vector<Column> key;
    for (int i : info_->primaryKey) key.push_back(column(i));
    return key;
}

std::vector<std::vector<Column>> TableBase::uniqueKeys() const
{
    std::vector<std::vector<Column>> keys;
    for (const auto& set : info_->uniqueKeys) {
        std::vector<Column> key;
        for (int i : set) key.push_back(column(i));
        keys.push_back(std::move(key));
    }
    return keys;
}

QString TableBase::selectColumnsSql() const
{
    QStringList parts;
    for (const ColumnInfo& c : info_->columns) {
        const QString name = QString::fromUtf8(c.name);
        // With alias "b" and column "id" this gives "b"."id" AS "b.id". The dotted name keeps
        // equally named columns of joined tables apart and is what map() looks up.
        parts << QStringLiteral("\"%1\".\"%2\" AS \"%1.%2\"").arg(aliasedName_, name);
    }
    return parts.join(QStringLiteral(", "));
}

QStringList TableBase::integrityProblems(const ColumnValues& values, bool isInserting) const
{
    QStringList problems;
    for (const ColumnInfo& c : info_->columns) {
        const QString name = QString::fromUtf8(c.name);
        const ColumnValue* found = nullptr;
        // Values are matched by exact SQL column name, while messages give the field name. The
        // first of duplicate entries counts, and entries that match no column are ignored.
        for (const ColumnValue& v : values) {
            if (v.name == name) {
                found = &v;
                break;
            }
        }
        if (found) {
            if (found->value.isNull() && !c.nullable) {
                problems << QStringLiteral("%1: not nullable").arg(QLatin1String(c.field));
            }
        } else if (isInserting && !c.nullable && !c.defaultSql && !c.autoIncrement) {
            problems << QStringLiteral("%1: required but not present").arg(QLatin1String(c.field));
        }
    }
    return problems;
}

std::size_t TableBase::hash() const
{
    // Agrees with operator==: equal tables share info_ and aliasedName_, so they hash alike.
    return qHash(aliasedName_) ^ (qHash(QLatin1String(info_->name)) * 31u);
}

void TableBase::failMissing(ColumnMask present, const QString& description) const
{
    QString message = QStringLiteral("Invalid data for %1: %2").arg(QLatin1String(info_->name), description);
    for (std::size_t i = 0; i < info_->columns.size(); ++i) {
        if (info_->required.test(int(i)) && !present.test(int(i))) {
            message += QStringLiteral("\n%1: required but not present").arg(QLatin1String(info_->columns[i].field));
        }
    }
    throw InvalidDataError(message);
}

void TableBase::failKeyMissing(const QString& description) const
{
    throw InvalidDataError(QStringLiteral("Invalid data for %1: %2\nthe key columns must be present")
                               .arg(QLatin1String(info_->name), description));
}

ColumnMask TableBase::keyMask() const
{
    ColumnMask mask;
    for (int i : info_->primaryKey) mask.set(i);
    return mask;
}

ColumnMask TableBase::maskOf(const QStringList& columnNames) const
{
    ColumnMask mask;
    for (const QString& name : columnNames) {
        const auto it = columnsByName().constFind(name);
        if (it == columnsByName().cend()) {
            throw std::invalid_argument(QStringLiteral("%1 has no column %2")
                                            .arg(QLatin1String(info_->name), name)
                                            .toStdString());
        }
        // Relies on the descriptor pointing into info_->columns rather than at a copy: the
        // distance from the first element is the position, so the third column sets bit 2.
        // Repeated names set the same bit, and an empty list gives an empty mask, which upsertOn()
        // refuses.
        mask.set(int(&it->info() - info_->columns.data()));
    }
    return mask;
}

std::string TableBase::columnList(ColumnMask mask) const
{
    std::string list;
    // Table order, whatever order the caller named the columns in. The loop ends at the last
    // column, so ~ColumnMask() can stand for "all columns" even if it has higher bits set.
    for (std::size_t i = 0; i < info_->columns.size(); ++i) {
        if (!mask.test(int(i))) continue;
        if (!list.empty()) list += ", ";
        list += quoted(info_->columns[i].name);
    }
    return list;
}

std::string TableBase::insertSql(ColumnMask present, const char* verb) const
{
    std::string sql = std::string(verb) + " INTO " + quoted(info_->name);
    // SQLite takes no empty column list, so a row made of defaults alone needs this form.
    // Otherwise columns 0 and 2 of a, b, c give ("a", "c") VALUES (?, ?).
    if (!present.any()) return sql + " DEFAULT VALUES";
    sql += " (" + columnList(present) + ") VALUES (";
    for (int i = 0, n = present.count(); i < n; ++i) sql += i ? ", ?" : "?";
    return sql + ")";
}

// The verb is part of the text, so each mode needs its own kind in the key. Aliased objects share
// these statements, since the SQL uses the real table name.
StatementHandle TableBase::insertStatement(ColumnMask present, InsertMode mode) const
{
    const bool replace = mode == InsertMode::insertOrReplace;
    return connection().prepare(StatementKey{info_, replace ? kReplace : kInsert, present},
                                [&] { return insertSql(present, replace ? "INSERT OR REPLACE" : "INSERT"); });
}

StatementHandle TableBase::upsertStatement(ColumnMask present, ColumnMask target) const
{
    auto build = [&] {
        std::string sql = insertSql(present, "INSERT") + " ON CONFLICT (" + columnList(target) + ") DO ";
        std::string set;
        for (std::size_t i = 0; i < info_->columns.size(); ++i) {
            // Target columns already equal the proposed values on a conflict, so they are not set.
            // If nothing else is present, the clause becomes DO NOTHING and the existing row
            // stays.
            if (!present.test(int(i)) || target.test(int(i))) continue;
            const std::string name = quoted(info_->columns[i].name);
            if (!set.empty()) set += ", ";
            set += name + " = \"excluded\"." + name;
        }
        return sql + (set.empty() ? std::string("NOTHING") : "UPDATE SET " + set);
    };
    // StatementKey has no place for the target. Keying another target as kUpsert would mix up two
    // different ON CONFLICT clauses for the same mask, so only the primary key uses it.
    if (target == keyMask()) return connection().prepare(StatementKey{info_, kUpsert, present}, build);
    return connection().prepare(build());
}

// The SET parameters take numbers 1 to n and those in `where` go on from n + 1, which is where
// Table::update() binds its arguments. `present` must not be empty, and an empty `where` updates
// every row.
StatementHandle TableBase::updateStatement(ColumnMask present, const QString& where) const
{
    std::string sql = "UPDATE " + quoted(info_->name) + " SET ";
    bool first = true;
    for (std::size_t i = 0; i < info_->columns.size(); ++i) {
        if (!present.test(int(i))) continue;
        sql += (first ? "" : ", ") + quoted(info_->columns[i].name) + " = ?";
        first = false;
    }
    if (!where.isEmpty()) sql += " WHERE " + where.toStdString();
    return connection().prepare(sql);
}

// The caller must make sure that all key columns and at least one other are present: a key column
// missing from the mask would drop out of WHERE and widen the match.
StatementHandle TableBase::updateByKeyStatement(ColumnMask present) const
{
    return connection().prepare(StatementKey{info_, kUpdateByKey, present}, [&] {
        // Parameters follow the present columns in order, so one pass binds them all.
        std::string set;
        std::string where;
        int parameter = 0;
        for (std::size_t i = 0; i < info_->columns.size(); ++i) {
            if (!present.test(int(i))) continue;
            // Explicit numbers are needed because key terms move behind the SET terms. With key id
            // first, then name and size, this gives SET "name" = ?2, "size" = ?3 WHERE "id" = ?1.
            const std::string term = quoted(info_->columns[i].name) + " = ?" + std::to_string(++parameter);
            std::string& part = keyMask().test(int(i)) ? where : set;
            if (!part.empty()) part += (&part == &where) ? " AND " : ", ";
            part += term;
        }
        return "UPDATE " + quoted(info_->name) + " SET " + set + " WHERE " + where;
    });
}

// FROM has the real table name without the alias, so `tail` must refer to columns bare or by that
// name.
StatementHandle TableBase::selectStatement(const QString& tail) const
{
    std::string sql = "SELECT " + columnList(~ColumnMask()) + " FROM " + quoted(info_->name);
    if (!tail.isEmpty()) sql += " " + tail.toStdString();
    return connection().prepare(sql);
}

StatementHandle TableBase::byKeyStatement(StatementKind kind) const
{
    return connection().prepare(StatementKey{info_, kind, keyMask()}, [&] {
        std::string where;
        // Parameters follow the declared key order, not table order: for primaryKey {2, 0} the
        // first value is for column 2. Callers must pass key values in that order.
        for (int i : info_->primaryKey) {
            if (!where.empty()) where += " AND ";
            where += quoted(info_->columns[std::size_t(i)].name) + " = ?";
        }
        const std::string head = kind == kDeleteByKey
                                     ? "DELETE FROM " + quoted(info_->name)
                                     : "SELECT " + columnList(~ColumnMask()) + " FROM " + quoted(info_->name);
        return head + " WHERE " + where;
    });
}

int TableBase::deleteWhere(const QString& where, const Args& args)
{
    std::string sql = "DELETE FROM " + quoted(info_->name);
    // An empty `where` deletes every row of the table.
    if (!where.isEmpty()) sql += " WHERE " + where.toStdString();
    auto statement = connection().prepare(sql);
    statement->bindAll(args);
    return statement->run();
}

qint64 TableBase::count(const QString& where, const Args& args) const
{
    std::string sql = "SELECT COUNT(*) FROM " + quoted(info_->name);
    if (!where.isEmpty()) sql += " WHERE " + where.toStdString();
    auto statement = connection().prepare(sql);
    statement->bindAll(args);
    // COUNT(*) without GROUP BY yields exactly one row, 0 when nothing matches, so the result of
    // step() needs no test.
    statement->step();
    return statement->columnInt64(0);
}

}  // namespace orvo::sql
