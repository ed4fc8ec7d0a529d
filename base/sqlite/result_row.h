// One result row by column name, for hand-written queries and joins: the row
// readers of the tables look their columns up here ("products.id" with a prefix).
#pragma once

#include "base/sqlite/sql_value.h"

#include <QHash>
#include <QString>

#include <vector>

namespace orvo::sql {

class Statement;

class ResultRow {
public:
    ResultRow() = default;
    // The current row of `statement`.
    [[nodiscard]] static ResultRow fromStatement(const Statement& statement);

    void insert(const QString& name, SqlValue value);
    // The value under `name`, or nullptr when the row has no such column.
    [[nodiscard]] const SqlValue* find(const QString& name) const;
    // The value under `name`; NULL when missing.
    [[nodiscard]] SqlValue value(const QString& name) const;
    [[nodiscard]] int size() const { return int(values_.size()); }
    [[nodiscard]] const QString& nameAt(int i) const { return names_[i]; }
    [[nodiscard]] const SqlValue& valueAt(int i) const { return values_[i]; }

private:
    std::vector<QString> names_;
    std::vector<SqlValue> values_;
    QHash<QString, int> index_;
};

}  // namespace orvo::sql
