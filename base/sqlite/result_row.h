// One result row by column name, for hand-written queries and joins: the row
// readers of the tables look their columns up here ("products.id" with a prefix).
// The rows of one query share one set of column names and its look-up table.
#pragma once

#include "base/sqlite/sql_value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace orvo::sql {

class Statement;

class ResultRow {
public:
    // The column names of a result and where each name is first found.
    struct Columns {
        std::vector<QString> names;
        QHash<QString, int> index;
        void add(const QString& name);
    };

    ResultRow() = default;
    // The column names of `statement`'s result, to share among its rows.
    [[nodiscard]] static std::shared_ptr<Columns> columnsOf(const Statement& statement);
    // The current row of `statement`; `columns` from columnsOf() of the same
    // statement, or none to read them.
    [[nodiscard]] static ResultRow fromStatement(const Statement& statement,
                                                 std::shared_ptr<Columns> columns = nullptr);

    // Adds a column; the names are copied first when other rows share them.
    void insert(const QString& name, SqlValue value);
    // The value under `name`, or nullptr when the row has no such column.
    [[nodiscard]] const SqlValue* find(const QString& name) const;
    // The value under `name`; NULL when missing.
    [[nodiscard]] SqlValue value(const QString& name) const;
    [[nodiscard]] int size() const { return int(values_.size()); }
    [[nodiscard]] const QString& nameAt(int i) const { return columns_->names[size_t(i)]; }
    [[nodiscard]] const SqlValue& valueAt(int i) const { return values_[size_t(i)]; }

private:
    std::shared_ptr<Columns> columns_;
    std::vector<SqlValue> values_;
};

}  // namespace orvo::sql
