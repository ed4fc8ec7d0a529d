// Probes and small changes of a business file's schema while it is upgraded:
// which tables and columns an older release left, adding a column once,
// creating a table in its current form. Names come only from the upgrade code.
// Used on the connection's thread inside the upgrade's transactions.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo::sql {
class Connection;
struct TableInfo;
}  // namespace orvo::sql

namespace orvo {

class LegacySchema {
public:
    [[nodiscard]] static bool hasTable(sql::Connection& c, const QString& table);
    // Column names in table order; empty when the table is missing.
    [[nodiscard]] static QStringList columns(sql::Connection& c, const QString& table);
    [[nodiscard]] static bool hasColumn(sql::Connection& c, const QString& table, const QString& column);
    // The declared type upper-cased; empty when the table or column is missing.
    [[nodiscard]] static QString columnType(sql::Connection& c, const QString& table, const QString& column);
    // True when the table is missing or its id column is (part of) its key.
    [[nodiscard]] static bool idIsPrimaryKey(sql::Connection& c, const QString& table);

    // ALTER TABLE ... ADD COLUMN when the table exists and lacks the column.
    static void addColumn(sql::Connection& c, const QString& table, const QString& column,
                          const QString& declaration);
    // CREATE TABLE IF NOT EXISTS in the current form (indexes come at the end of the upgrade).
    static void createCurrentTable(sql::Connection& c, const QString& table);

    // The current declaration of `table`; throws for a name the schema does not know.
    [[nodiscard]] static const sql::TableInfo& current(const QString& table);
    [[nodiscard]] static QString quoted(const QString& name);
};

}  // namespace orvo
