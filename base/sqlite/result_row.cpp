#include "base/sqlite/result_row.h"

#include "base/sqlite/statement.h"

namespace orvo::sql {

ResultRow ResultRow::fromStatement(const Statement& statement)
{
    ResultRow row;
    const int n = statement.columnCount();
    row.names_.reserve(n);
    row.values_.reserve(n);
    for (int i = 0; i < n; ++i) row.insert(statement.columnName(i), statement.columnValue(i));
    return row;
}

void ResultRow::insert(const QString& name, SqlValue value)
{
    // The first column of a name wins, as SQLite's own lookups do.
    if (!index_.contains(name)) index_.insert(name, int(values_.size()));
    names_.push_back(name);
    values_.push_back(std::move(value));
}

const SqlValue* ResultRow::find(const QString& name) const
{
    const auto it = index_.constFind(name);
    return it == index_.cend() ? nullptr : &values_[*it];
}

SqlValue ResultRow::value(const QString& name) const
{
    const SqlValue* v = find(name);
    return v ? *v : SqlValue();
}

}  // namespace orvo::sql
