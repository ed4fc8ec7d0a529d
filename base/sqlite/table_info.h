// The static description of one generated table: its columns in declaration
// order, keys, CREATE texts and indexes. Written by the table generator, one
// constant per table; shared by every table object of that table.
#pragma once

#include "base/sqlite/column_mask.h"

#include <vector>

namespace orvo::sql {

enum class ColumnKind { integer, real, text, bytes, boolean, dateTime };

// How a database keeps date-time columns: whole Unix seconds (the business
// database) or ISO 8601 text.
enum class DateTimeStorage { integerSeconds, isoText };

struct ColumnInfo {
    const char* name;        // SQL name
    const char* field;       // row and companion field name
    const char* qualified;   // "<table>.<column>", for messages
    ColumnKind kind;
    bool nullable;
    const char* defaultSql;  // SQL literal or expression; nullptr for none
    const char* constraint;  // verbatim text after the default; nullptr for none
    bool autoIncrement;
};

struct IndexInfo {
    const char* name;
    const char* table;
    const char* sql;  // the exact CREATE INDEX statement
};

struct TableInfo {
    const char* name;  // SQL name, also the entity name
    const char* rowClass;
    const char* companionClass;  // nullptr when the table has none
    std::vector<ColumnInfo> columns;
    std::vector<int> primaryKey;  // column positions; empty when the table declares none
    std::vector<std::vector<int>> uniqueKeys;
    const char* createSql;  // CREATE TABLE IF NOT EXISTS ... ;
    std::vector<IndexInfo> indexes;
    ColumnMask required;  // NOT NULL, no default, not the autoincrement key
    bool hasRowid;        // companions carry a rowid slot
    DateTimeStorage dateTimes;
};

// One entry of a database's schema entity list: a table or an index.
struct SchemaEntity {
    enum class Kind { table, index };
    Kind kind;
    const char* name;
    const char* sql;
};

}  // namespace orvo::sql
