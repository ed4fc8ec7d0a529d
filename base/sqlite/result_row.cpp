/*
 * Builds rows from a statement's current result and looks values up by column name. Names and
 * values are parallel lists joined by position, and rows of one query can share the names, so a
 * row that grows must first own its list.
 */
#include "base/sqlite/result_row.h"

#include "base/sqlite/statement.h"

namespace orvo::sql {

void ResultRow::Columns::add(const QString& name)
{
    // The first column of a name wins, as SQLite's own lookups do.
    if (!index.contains(name)) index.insert(name, int(names.size()));
    // A repeated name is still listed, to keep positions in step with the values: id, name, id
    // gives three names, with "id" found at 0.
    names.push_back(name);
}

std::shared_ptr<ResultRow::Columns> ResultRow::columnsOf(const Statement& statement)
{
    auto columns = std::make_shared<Columns>();
    const int n = statement.columnCount();
    columns->names.reserve(size_t(n));
    for (int i = 0; i < n; ++i) columns->add(statement.columnName(i));
    return columns;
}

ResultRow ResultRow::fromStatement(const Statement& statement, std::shared_ptr<Columns> columns)
{
    ResultRow row;
    row.columns_ = columns ? std::move(columns) : columnsOf(statement);
    const int n = statement.columnCount();
    row.values_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) row.values_.push_back(statement.columnValue(i));
    return row;
}

void ResultRow::insert(const QString& name, SqlValue value)
{
    // Adding to a shared list would give the other rows a name without a value, and find() would
    // index past their end.
    if (!columns_) columns_ = std::make_shared<Columns>();
    else if (columns_.use_count() > 1) columns_ = std::make_shared<Columns>(*columns_);
    columns_->add(name);
    values_.push_back(std::move(value));
}

const SqlValue* ResultRow::find(const QString& name) const
{
    if (!columns_) return nullptr;
    const auto it = columns_->index.constFind(name);
    // The pointer leads into values_, so a later insert() on this row can invalidate it.
    return it == columns_->index.cend() ? nullptr : &values_[size_t(*it)];
}

SqlValue ResultRow::value(const QString& name) const
{
    const SqlValue* v = find(name);
    return v ? *v : SqlValue();
}

}  // namespace orvo::sql
