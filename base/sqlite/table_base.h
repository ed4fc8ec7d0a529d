// What every generated table object shares: names, column descriptors, keys,
// the insert check and the SQL of its writes (built once per set of columns
// and cached on the connection). Lives as long as its database object.
#pragma once

#include "base/sqlite/column.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/sql_value.h"
#include "base/sqlite/table_info.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvo::sql {

enum class InsertMode { insert, insertOrReplace };

class TableBase {
public:
    TableBase(Connection* connection, const TableInfo& info, QString alias = {});
    TableBase(const TableBase& other);
    TableBase& operator=(const TableBase&) = delete;
    virtual ~TableBase();

    [[nodiscard]] const TableInfo& tableInfo() const { return *info_; }
    [[nodiscard]] Connection& connection() const;
    [[nodiscard]] Connection* connectionPointer() const { return connection_; }
    // The SQL table name, also its name in the schema entity list.
    [[nodiscard]] QString actualTableName() const { return QString::fromUtf8(info_->name); }
    [[nodiscard]] QString entityName() const { return actualTableName(); }
    // The alias when set, else the table name.
    [[nodiscard]] const QString& aliasedName() const { return aliasedName_; }
    [[nodiscard]] bool hasAlias() const { return hasAlias_; }

    // All column descriptors in column order; a new list on every call.
    [[nodiscard]] std::vector<Column> columns() const;
    [[nodiscard]] Column column(int position) const;
    // SQL column name to descriptor; built on first use and kept.
    [[nodiscard]] const QHash<QString, Column>& columnsByName() const;
    [[nodiscard]] std::vector<Column> primaryKey() const;
    [[nodiscard]] std::vector<std::vector<Column>> uniqueKeys() const;

    [[nodiscard]] QString createTableSql() const { return QString::fromUtf8(info_->createSql); }
    // `"t"."a" AS "t.a", ...`: the columns of a join, read back with map(row, aliasedName()).
    [[nodiscard]] QString selectColumnsSql() const;

    // The insert check over a column map: NULL in a NOT NULL column, and when
    // inserting, every required column that is missing. Empty when fine.
    [[nodiscard]] QStringList integrityProblems(const ColumnValues& values, bool isInserting) const;

    bool operator==(const TableBase& other) const
    {
        return info_ == other.info_ && aliasedName_ == other.aliasedName_;
    }
    [[nodiscard]] std::size_t hash() const;

    // Rows removed; `where` is SQL written by code with `?` for each argument.
    int deleteWhere(const QString& where, const Args& args = {});
    [[nodiscard]] qint64 count(const QString& where = {}, const Args& args = {}) const;

protected:
    enum StatementKind { kInsert = 1, kReplace, kUpsert, kUpdateByKey, kSelectByKey, kDeleteByKey };

    // Refuses the write when required columns are missing; `describe` gives the
    // text form of what was written, for the message.
    template <typename Describe>
    void checkInsert(ColumnMask present, Describe&& describe) const
    {
        if (!((info_->required & ~present).any())) return;
        failMissing(present, describe());
    }
    [[noreturn]] void failMissing(ColumnMask present, const QString& description) const;

    [[nodiscard]] StatementHandle insertStatement(ColumnMask present, InsertMode mode) const;
    [[nodiscard]] StatementHandle upsertStatement(ColumnMask present, ColumnMask target) const;
    [[nodiscard]] StatementHandle updateStatement(ColumnMask present, const QString& where) const;
    [[nodiscard]] StatementHandle updateByKeyStatement(ColumnMask present) const;
    [[nodiscard]] StatementHandle selectStatement(const QString& tail) const;
    [[nodiscard]] StatementHandle byKeyStatement(StatementKind kind) const;
    [[nodiscard]] ColumnMask keyMask() const;
    [[nodiscard]] ColumnMask maskOf(const QStringList& columnNames) const;
    [[noreturn]] void failKeyMissing(const QString& description) const;

private:
    [[nodiscard]] std::string columnList(ColumnMask mask) const;
    [[nodiscard]] std::string insertSql(ColumnMask present, const char* verb) const;

    Connection* connection_;
    const TableInfo* info_;
    QString aliasedName_;
    bool hasAlias_;
    mutable std::unique_ptr<QHash<QString, Column>> byName_;
};

}  // namespace orvo::sql
