// The typed operations of a generated table: inserts, upserts on a key with
// the "excluded" alias, partial updates, deletes and selects. `Derived` is the
// generated table class; it supplies the binders and row readers.
#pragma once

#include "base/sqlite/result_row.h"
#include "base/sqlite/row_format.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/table_base.h"
#include "base/sqlite/value.h"

#include <QJsonObject>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvo::sql {

// The companion type of a table declared without one.
struct NoCompanion {};

template <typename Derived, typename Row, typename Companion>
class Table : public TableBase {
public:
    using RowType = Row;
    using CompanionType = Companion;
    using TableBase::TableBase;

    // The failing fields of a write, as "field: reason" lines; empty when fine.
    // A checked table gives the reasons of its own write check.
    [[nodiscard]] QStringList validateIntegrity(const Companion& companion, bool isInserting) const
    {
        if constexpr (requires { Derived::integrityFailures(companion.toColumns(), isInserting); }) {
            QStringList problems;
            for (const auto& [field, reason] : Derived::integrityFailures(companion.toColumns(), isInserting)) {
                problems << field + QStringLiteral(": ") + reason;
            }
            return problems;
        } else {
            return integrityProblems(companion.toColumns(), isInserting);
        }
    }

    // Inserts the present slots; returns the new row's rowid. The insert check
    // refuses missing required fields before any SQL runs.
    qint64 insert(const Companion& companion, InsertMode mode = InsertMode::insert)
    {
        checkFields(companion, true);
        const ColumnMask present = companion.presentMask();
        checkInsert(present, [&] { return companion.toString(); });
        auto statement = insertStatement(present, mode);
        Derived::bindCompanion(*statement, companion);
        statement->run();
        return connection().lastInsertRowId();
    }
    // Inserts a row object; its null nullable fields take the column defaults.
    qint64 insert(const Row& row)
    {
        checkFields(row, true);
        auto statement = insertStatement(Derived::rowMask(row), InsertMode::insert);
        Derived::bindRow(*statement, row);
        statement->run();
        return connection().lastInsertRowId();
    }
    // Replaces a conflicting row by deleting it first, on every UNIQUE key, with
    // its ON DELETE actions. To edit a row use upsert() or updateByKey().
    qint64 insertOrReplace(const Companion& companion) { return insert(companion, InsertMode::insertOrReplace); }

    // Inserts, or on a primary-key conflict sets the present columns of the
    // existing row to the proposed ("excluded") values.
    void upsert(const Companion& companion) { upsertOn(companion, keyMask()); }
    // The same with another conflict target: the columns of a unique key.
    void upsert(const Companion& companion, const QStringList& targetColumns)
    {
        upsertOn(companion, maskOf(targetColumns));
    }

    // Sets the present slots on every row matching `where` (SQL written by code,
    // `?` per argument); returns the rows changed. No present slot: no SQL, 0.
    int update(const Companion& companion, const QString& where, const Args& args = {})
    {
        checkFields(companion, false);
        const ColumnMask present = companion.presentMask();
        if (!present.any()) return 0;
        auto statement = updateStatement(present, where);
        Derived::bindCompanion(*statement, companion);
        statement->bindAll(args, present.count() + 1);
        return statement->run();
    }
    // Sets the present non-key slots of the row named by the companion's key slots.
    int updateByKey(const Companion& companion)
    {
        checkFields(companion, false);
        const ColumnMask present = companion.presentMask();
        requireKey(present, companion);
        if (!(present & ~keyMask()).any()) return 0;
        auto statement = updateByKeyStatement(present);
        Derived::bindCompanion(*statement, companion);
        return statement->run();
    }

    // Rows of `SELECT <all columns> FROM <table> <tail>`; tail is SQL written by code.
    [[nodiscard]] std::vector<Row> select(const QString& tail = {}, const Args& args = {}) const
    {
        auto statement = selectStatement(tail);
        statement->bindAll(args);
        std::vector<Row> rows;
        while (statement->step()) rows.push_back(Derived::readRow(*statement, 0));
        return rows;
    }
    [[nodiscard]] std::optional<Row> selectOne(const QString& tail = {}, const Args& args = {}) const
    {
        auto statement = selectStatement(tail);
        statement->bindAll(args);
        if (!statement->step()) return std::nullopt;
        return Derived::readRow(*statement, 0);
    }
    // Streams the rows without collecting them.
    void forEach(const QString& tail, const Args& args, const std::function<void(const Row&)>& visit) const
    {
        auto statement = selectStatement(tail);
        statement->bindAll(args);
        while (statement->step()) visit(Derived::readRow(*statement, 0));
    }

    // The row of a result row whose columns are named "<prefix>.<column>"
    // (or bare names without a prefix). Throws MappingError on NULL in a non-null column.
    [[nodiscard]] Row map(const ResultRow& row, const QString& tablePrefix = {}) const
    {
        return Derived::mapRow(row, tablePrefix);
    }

    [[nodiscard]] std::optional<Row> findByKeyValues(const Args& key) const
    {
        auto statement = byKeyStatement(kSelectByKey);
        statement->bindAll(key);
        if (!statement->step()) return std::nullopt;
        return Derived::readRow(*statement, 0);
    }
    int deleteByKeyValues(const Args& key)
    {
        auto statement = byKeyStatement(kDeleteByKey);
        statement->bindAll(key);
        return statement->run();
    }

private:
    // Tables generated with a field check (length bounds, per-field messages)
    // refuse a failing write with it before any SQL; the others have none.
    template <typename Record>
    static void checkFields(const Record& record, bool isInserting)
    {
        if constexpr (requires { Derived::checkIntegrity(record, true); }) Derived::checkIntegrity(record, isInserting);
    }
    void requireKey(ColumnMask present, const Companion& companion) const
    {
        if (tableInfo().primaryKey.empty()) throw std::logic_error("The table declares no primary key");
        if ((keyMask() & ~present).any()) failKeyMissing(companion.toString());
    }
    void upsertOn(const Companion& companion, ColumnMask target)
    {
        if (!target.any()) throw std::logic_error("An upsert needs a conflict target");
        checkFields(companion, true);
        const ColumnMask present = companion.presentMask();
        checkInsert(present, [&] { return companion.toString(); });
        auto statement = upsertStatement(present, target);
        Derived::bindCompanion(*statement, companion);
        statement->run();
    }
};

}  // namespace orvo::sql
