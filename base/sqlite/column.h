// A column descriptor as a table object hands it out: the static column
// description plus the aliased name of the table object it came from.
#pragma once

#include "base/sqlite/table_info.h"

#include <QString>

namespace orvo::sql {

class Column {
public:
    Column(const ColumnInfo* info, QString tableName) : info_(info), tableName_(std::move(tableName)) {}

    [[nodiscard]] const ColumnInfo& info() const { return *info_; }
    [[nodiscard]] QString name() const { return QString::fromUtf8(info_->name); }
    [[nodiscard]] QString field() const { return QString::fromUtf8(info_->field); }
    [[nodiscard]] const QString& tableName() const { return tableName_; }
    [[nodiscard]] ColumnKind kind() const { return info_->kind; }
    [[nodiscard]] bool isNullable() const { return info_->nullable; }
    [[nodiscard]] bool isAutoIncrement() const { return info_->autoIncrement; }
    // "table"."column", for building statements.
    [[nodiscard]] QString qualifiedSql() const
    {
        return QLatin1Char('"') + tableName_ + QStringLiteral("\".\"") + name() + QLatin1Char('"');
    }

    bool operator==(const Column& other) const { return info_ == other.info_ && tableName_ == other.tableName_; }

private:
    const ColumnInfo* info_;
    QString tableName_;
};

}  // namespace orvo::sql
