#!/usr/bin/env python3
"""Turns declarative table schemas (*.tables.py) into C++ table, row and
companion classes, plus one database class that owns the tables and lists the
schema entities. Python 3 standard library only. See README.md."""

import argparse
import os
import re
import sys

# ---------------------------------------------------------------- declarations


class Kind:
    def __init__(self, name, cpp, sql):
        self.name, self.cpp, self.sql = name, cpp, sql

    def __repr__(self):
        return self.name


INTEGER = Kind("INTEGER", "qint64", "INTEGER")
REAL = Kind("REAL", "double", "REAL")
TEXT = Kind("TEXT", "QString", "TEXT")
BLOB = Kind("BLOB", "QByteArray", "BLOB")
BOOL = Kind("BOOL", "bool", "INTEGER")
DATETIME = Kind("DATETIME", "sql::DateTime", "INTEGER")
KINDS = (INTEGER, REAL, TEXT, BLOB, BOOL, DATETIME)


class _Now:
    def __repr__(self):
        return "NOW"


NOW = _Now()


class sql:  # noqa: N801 - the name schema sources use
    """A default written verbatim."""

    def __init__(self, text):
        self.text = text


_NO_DEFAULT = object()


class SchemaError(Exception):
    pass


class Column:
    def __init__(self, name, kind, constraint=None, *, null=False, default=_NO_DEFAULT, field=None):
        if not isinstance(kind, Kind):
            raise SchemaError(f"column {name}: unknown kind {kind!r}")
        if not re.fullmatch(r"[a-z_][a-z0-9_]*", name):
            raise SchemaError(f"column {name!r}: SQL names are snake_case")
        self.name, self.kind, self.constraint, self.nullable = name, kind, constraint, null
        self.default = default
        self.field = field or lower_camel(name)
        self.auto_increment = (
            kind is INTEGER and constraint is not None and "PRIMARY KEY AUTOINCREMENT" in constraint.upper()
        )

    @property
    def has_default(self):
        return self.default is not _NO_DEFAULT

    @property
    def required(self):
        return not self.nullable and not self.has_default and not self.auto_increment


class Table:
    def __init__(self, name, *, row, columns, table_class=None, companion=None, aliased=False,
                 primary_key=None, unique_keys=(), indexes=(), source=""):
        if not re.fullmatch(r"[a-z_][a-z0-9_]*", name):
            raise SchemaError(f"table {name!r}: SQL names are snake_case")
        self.name, self.row, self.columns, self.aliased = name, row, list(columns), aliased
        self.source = source
        self.table_class = table_class or upper_camel(name) + "Table"
        self.companion = None if companion is False else (companion or upper_camel(name) + "Companion")
        names = [c.name for c in self.columns]
        if len(set(names)) != len(names):
            raise SchemaError(f"table {name}: duplicate column")
        if len(self.columns) > 128:
            raise SchemaError(f"table {name}: more than 128 columns")
        auto = [c for c in self.columns if c.auto_increment]
        if primary_key is None:
            primary_key = ["id"]
        for key in [primary_key, *unique_keys]:
            for col in key:
                if col not in names:
                    raise SchemaError(f"table {name}: key column {col} is not a column")
        self.primary_key = list(primary_key)
        self.unique_keys = [list(k) for k in unique_keys]
        self.auto_increment = auto[0] if auto else None
        # Companions of tables keyed otherwise than by an autoincrement id carry rowid.
        self.has_rowid = not (auto and self.primary_key == [auto[0].name])
        self.indexes = [parse_index(text, name) for text in indexes]

    def column(self, name):
        return next(c for c in self.columns if c.name == name)


class Database:
    def __init__(self, name, *, namespace, tables, index_order=(), datetime="integer"):
        if datetime not in ("integer", "text"):
            raise SchemaError("datetime is 'integer' or 'text'")
        self.name, self.namespace, self.tables = name, namespace, list(tables)
        self.index_order, self.datetime = list(index_order), datetime


def parse_index(text, table):
    m = re.fullmatch(r'CREATE (UNIQUE )?INDEX ([A-Za-z0-9_]+) ON ("?)([a-z0-9_]+)\3 \(([^()]+)\)', text)
    if not m:
        raise SchemaError(f"table {table}: cannot read index statement {text!r}")
    if m.group(4) != table:
        raise SchemaError(f"table {table}: index {m.group(2)} is on {m.group(4)}")
    return {"name": m.group(2), "sql": text}


# ---------------------------------------------------------------- names

CPP_KEYWORDS = set(
    """alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern
    false float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr
    operator or or_eq private protected public register reinterpret_cast requires return short signed
    sizeof static static_assert static_cast struct switch template this thread_local throw true try
    typedef typeid typename union unsigned using virtual void volatile wchar_t while xor xor_eq""".split()
)
# Members of the generated classes and their bases that a field must not hide.
ROW_RESERVED = {"toString", "toJson", "toColumns", "hashCode", "presentMask", "insert", "rowid"}
TABLE_RESERVED = {
    "info", "tableInfo", "connection", "connectionPointer", "actualTableName", "entityName", "aliasedName",
    "hasAlias", "columns", "column", "columnsByName", "primaryKey", "uniqueKeys", "createTableSql",
    "selectColumnsSql", "integrityProblems", "hash", "deleteWhere", "count", "validateIntegrity", "insert",
    "insertOrReplace", "upsert", "update", "updateByKey", "select", "selectOne", "forEach", "map",
    "findByKey", "findByKeyValues", "deleteByKey", "deleteByKeyValues", "createAlias", "bindCompanion",
    "bindRow", "rowMask", "readRow", "mapRow",
}


def lower_camel(name):
    parts = name.split("_")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])


def upper_camel(name):
    return "".join(p[:1].upper() + p[1:] for p in name.split("_"))


def member(field):
    return field + "_" if field in CPP_KEYWORDS else field


def accessor(field):
    return field + "Column" if field in TABLE_RESERVED or field in CPP_KEYWORDS else field


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


# ---------------------------------------------------------------- SQL texts

NOW_INTEGER = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"
NOW_TEXT = "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"


def default_sql(col, db):
    d = col.default
    if d is NOW:
        return NOW_TEXT if db.datetime == "text" and col.kind is DATETIME else NOW_INTEGER
    if isinstance(d, sql):
        return d.text
    if isinstance(d, bool):
        return "1" if d else "0"
    if isinstance(d, int):
        return str(d)
    if isinstance(d, float):
        text = repr(d)
        return text if ("." in text or "e" in text or "n" in text) else text + ".0"
    if isinstance(d, str):
        return "'" + d.replace("'", "''") + "'"
    if d is None:
        return "NULL"
    raise SchemaError(f"column {col.name}: cannot write default {d!r}")


def sql_type(col, db):
    if col.kind is DATETIME and db.datetime == "text":
        return "TEXT"
    return col.kind.sql


def column_definition(col, db):
    text = f'"{col.name}" {sql_type(col, db)} {"NULL" if col.nullable else "NOT NULL"}'
    if col.has_default:
        text += " DEFAULT " + default_sql(col, db)
    if col.constraint:
        text += " " + col.constraint
    if col.kind is BOOL:
        text += f' CHECK ("{col.name}" IN (0, 1))'
    return text


def create_table_sql(t, db):
    parts = [column_definition(c, db) for c in t.columns]
    if t.primary_key and not t.auto_increment:
        parts.append("PRIMARY KEY (" + ", ".join(f'"{k}"' for k in t.primary_key) + ")")
    for key in t.unique_keys:
        parts.append("UNIQUE (" + ", ".join(f'"{k}"' for k in key) + ")")
    return f'CREATE TABLE IF NOT EXISTS "{t.name}" (' + ", ".join(parts) + ");"


# ---------------------------------------------------------------- C++ pieces

KIND_ENUM = {
    "INTEGER": "integer", "REAL": "real", "TEXT": "text", "BLOB": "bytes", "BOOL": "boolean",
    "DATETIME": "dateTime",
}
READER = {"INTEGER": "Int", "REAL": "Real", "TEXT": "Text", "BLOB": "Bytes", "BOOL": "Bool"}


def field_type(col):
    return f"std::optional<{col.kind.cpp}>" if col.nullable else col.kind.cpp


def field_init(col):
    if col.nullable:
        return ""
    return {"qint64": " = 0", "double": " = 0.0", "bool": " = false"}.get(col.kind.cpp, "")


def reader_name(col, db):
    if col.kind is DATETIME:
        base = "IsoText" if db.datetime == "text" else "Seconds"
    else:
        base = READER[col.kind.name]
    return ("optional" if col.nullable else "required") + base


def bind_call(col, db, index, value):
    if col.kind is DATETIME:
        fn = "bindIsoText" if db.datetime == "text" else "bindSeconds"
        return f"st.{fn}({index}, {value});"
    return f"st.bind({index}, {value});"


def sql_value(col, db, value):
    """C++ expression turning a field value into an sql::SqlValue."""
    if col.kind is DATETIME:
        conv = "toUtc().toIsoString()" if db.datetime == "text" else "toSecsSinceEpoch()"
        if col.nullable:
            return f"({value} ? sql::SqlValue({value}->{conv}) : sql::SqlValue())"
        return f"sql::SqlValue({value}.{conv})"
    return f"sql::SqlValue({value})"


def qs(text):
    return f"QStringLiteral({cpp_string(text)})"


def text_form(class_name, items):
    """C++ expression: Class(a: x, b: y)."""
    pieces = [qs(class_name + "(")]
    for i, (label, expr) in enumerate(items):
        pieces.append(qs((", " if i else "") + label + ": "))
        pieces.append(expr)
    pieces.append("QStringLiteral(\")\")")
    return "\n        + ".join(pieces)


# ---------------------------------------------------------------- header


def gen_row_struct(t):
    out = [f"// One stored row of {t.name}.", f"struct {t.row} {{"]
    for c in t.columns:
        out.append(f"    {field_type(c)} {member(c.field)}{field_init(c)};")
    out += [
        "",
        f"    bool operator==(const {t.row}&) const = default;",
        "    [[nodiscard]] std::size_t hashCode() const;",
        "    [[nodiscard]] QString toString() const;",
        "    [[nodiscard]] QJsonObject toJson() const;",
        "    // Non-null fields only, so a null nullable field lets the column default apply.",
        "    [[nodiscard]] sql::ColumnValues toColumns() const;",
        "};",
    ]
    return out


def companion_params(t):
    return [c for c in t.columns if c.required]


def gen_companion_struct(t):
    out = [f"// A partial row of {t.name} for inserts and updates: each slot absent or present.",
           f"struct {t.companion} {{"]
    for c in t.columns:
        out.append(f"    sql::Value<{field_type(c)}> {member(c.field)};")
    if t.has_rowid:
        out.append("    sql::Value<std::optional<qint64>> rowid;")
    params = ", ".join(f"{c.kind.cpp} {member(c.field)}" for c in companion_params(t))
    out += [
        "",
        "    // The required fields present; every other slot absent until set.",
        f"    [[nodiscard]] static {t.companion} insert({params});",
        "    [[nodiscard]] sql::ColumnMask presentMask() const;",
        "    [[nodiscard]] sql::ColumnValues toColumns() const;",
        "    [[nodiscard]] QString toString() const;",
        "    [[nodiscard]] std::size_t hashCode() const;",
        f"    bool operator==(const {t.companion}&) const = default;",
        "};",
    ]
    return out


def key_params(t):
    return [t.column(k) for k in t.primary_key]


def gen_table_class(t):
    comp = t.companion or "sql::NoCompanion"
    out = [
        f"// The table object of {t.name}: columns, keys, reads and writes. One per database object.",
        f"class {t.table_class} : public sql::Table<{t.table_class}, {t.row}, {comp}> {{",
        "public:",
        "    [[nodiscard]] static const sql::TableInfo& info();",
        f"    explicit {t.table_class}(sql::Connection* connection, QString alias = {{}})",
        "        : Table(connection, info(), std::move(alias))",
        "    {",
        "    }",
        "    // A new table object over the same database under another name (\"excluded\").",
        f"    [[nodiscard]] {t.table_class} createAlias(const QString& alias) const",
        "    {",
        f"        return {t.table_class}(connectionPointer(), alias);",
        "    }",
        "",
    ]
    for i, c in enumerate(t.columns):
        out.append(f"    [[nodiscard]] sql::Column {accessor(c.field)}() const {{ return column({i}); }}")
    keys = key_params(t)
    if keys:
        params = ", ".join(f"const {c.kind.cpp}& {member(c.field)}" for c in keys)
        args = ", ".join(
            f"{member(c.field)}.toSecsSinceEpoch()" if c.kind is DATETIME else member(c.field) for c in keys
        )
        out += [
            "",
            f"    [[nodiscard]] std::optional<{t.row}> findByKey({params}) const {{ return findByKeyValues({{{args}}}); }}",
            f"    int deleteByKey({params}) {{ return deleteByKeyValues({{{args}}}); }}",
        ]
    out += [
        "",
        "    // Used by sql::Table: binders and readers in column order.",
    ]
    if t.companion:
        out.append(f"    static void bindCompanion(sql::Statement& st, const {t.companion}& c);")
    out += [
        f"    static void bindRow(sql::Statement& st, const {t.row}& r);",
        f"    [[nodiscard]] static sql::ColumnMask rowMask(const {t.row}& r);",
        f"    [[nodiscard]] static {t.row} readRow(const sql::Statement& st, int first);",
        f"    [[nodiscard]] static {t.row} mapRow(const sql::ResultRow& row, const QString& prefix);",
        "};",
    ]
    return out


def gen_header(stem, tables, db, include_prefix):
    out = [
        f"// Generated by tools/tablegen from {stem}.tables.py. Do not edit.",
        "#pragma once",
        "",
        '#include "app/data/sqlite/table.h"',
        "",
        "#include <QJsonObject>",
        "#include <QString>",
        "",
        "#include <optional>",
        "",
        f"namespace {db.namespace} {{",
        "",
        "namespace sql = ::orvo::sql;",
        "",
    ]
    for t in tables:
        out += gen_row_struct(t) + [""]
        if t.companion:
            out += gen_companion_struct(t) + [""]
        out += gen_table_class(t) + [""]
    out.append(f"}}  // namespace {db.namespace}")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------- source


def gen_info(t, db):
    cols = []
    for c in t.columns:
        default = cpp_string(default_sql(c, db)) if c.has_default else "nullptr"
        constraint = c.constraint
        if c.kind is BOOL:
            check = f'CHECK ("{c.name}" IN (0, 1))'
            constraint = f"{constraint} {check}" if constraint else check
        constraint = cpp_string(constraint) if constraint else "nullptr"
        cols.append(
            f"            {{{cpp_string(c.name)}, {cpp_string(c.field)}, {cpp_string(t.name + '.' + c.name)}, "
            f"sql::ColumnKind::{KIND_ENUM[c.kind.name]}, {'true' if c.nullable else 'false'}, {default}, "
            f"{constraint}, {'true' if c.auto_increment else 'false'}}},"
        )
    idx = {c.name: i for i, c in enumerate(t.columns)}
    pk = ", ".join(str(idx[k]) for k in t.primary_key)
    uniques = ", ".join("{" + ", ".join(str(idx[k]) for k in key) + "}" for key in t.unique_keys)
    indexes = "\n".join(
        f"            {{{cpp_string(i['name'])}, {cpp_string(t.name)}, {cpp_string(i['sql'])}}}," for i in t.indexes
    )
    required = "\n".join(f"        required.set({i});" for i, c in enumerate(t.columns) if c.required)
    storage = "isoText" if db.datetime == "text" else "integerSeconds"
    return [
        f"const sql::TableInfo& {t.table_class}::info()",
        "{",
        "    static const sql::TableInfo instance = [] {",
        "        sql::ColumnMask required;",
        *([required] if required else []),
        "        return sql::TableInfo{",
        f"            {cpp_string(t.name)},",
        f"            {cpp_string(t.row)},",
        f"            {cpp_string(t.companion) if t.companion else 'nullptr'},",
        "            {",
        *cols,
        "            },",
        f"            {{{pk}}},",
        f"            {{{uniques}}},",
        f"            {cpp_string(create_table_sql(t, db))},",
        "            {",
        *([indexes] if indexes else []),
        "            },",
        "            required,",
        f"            {'true' if t.has_rowid else 'false'},",
        f"            sql::DateTimeStorage::{storage},",
        "        };",
        "    }();",
        "    return instance;",
        "}",
        "",
    ]


def gen_row_methods(t, db):
    items = [(c.field, f"sql::RowFormat::text({member(c.field)})") for c in t.columns]
    out = [f"std::size_t {t.row}::hashCode() const", "{", "    std::size_t seed = 0;"]
    out += [f"    sql::RowFormat::hashAdd(seed, {member(c.field)});" for c in t.columns]
    out += ["    return seed;", "}", ""]
    out += [f"QString {t.row}::toString() const", "{", "    return " + text_form(t.row, items) + ";", "}", ""]
    out += [f"QJsonObject {t.row}::toJson() const", "{", "    QJsonObject o;"]
    out += [f"    o.insert({qs(c.field)}, sql::RowFormat::json({member(c.field)}));" for c in t.columns]
    out += ["    return o;", "}", ""]
    out += [f"sql::ColumnValues {t.row}::toColumns() const", "{", "    sql::ColumnValues v;",
            f"    v.reserve({len(t.columns)});"]
    for c in t.columns:
        m = member(c.field)
        push = f"v.push_back({{{qs(c.name)}, {sql_value(c, db, m)}}});"
        out.append(f"    if ({m}) {push}" if c.nullable else f"    {push}")
    out += ["    return v;", "}", ""]
    return out


def gen_companion_methods(t, db):
    comp = t.companion
    params = companion_params(t)
    sig = ", ".join(f"{c.kind.cpp} {member(c.field)}" for c in params)
    out = [f"{comp} {comp}::insert({sig})", "{", f"    {comp} c;"]
    out += [f"    c.{member(c.field)} = std::move({member(c.field)});" for c in params]
    out += ["    return c;", "}", ""]
    out += [f"sql::ColumnMask {comp}::presentMask() const", "{", "    sql::ColumnMask m;"]
    out += [f"    m.set({i}, {member(c.field)}.present());" for i, c in enumerate(t.columns)]
    out += ["    return m;", "}", ""]
    out += [f"sql::ColumnValues {comp}::toColumns() const", "{", "    sql::ColumnValues v;"]
    for c in t.columns:
        m = member(c.field)
        out.append(f"    if ({m}.present()) v.push_back({{{qs(c.name)}, {sql_value(c, db, m + '.value()')}}});")
    out += ["    return v;", "}", ""]
    items = [(c.field, f"sql::RowFormat::slot({member(c.field)})") for c in t.columns]
    if t.has_rowid:
        items.append(("rowid", "sql::RowFormat::slot(rowid)"))
    out += [f"QString {comp}::toString() const", "{", "    return " + text_form(comp, items) + ";", "}", ""]
    out += [f"std::size_t {comp}::hashCode() const", "{", "    std::size_t seed = 0;"]
    out += [f"    sql::RowFormat::hashAdd(seed, {member(c.field)});" for c in t.columns]
    if t.has_rowid:
        out.append("    sql::RowFormat::hashAdd(seed, rowid);")
    out += ["    return seed;", "}", ""]
    return out


def gen_table_methods(t, db):
    cls = t.table_class
    out = []
    if t.companion:
        out += [f"void {cls}::bindCompanion(sql::Statement& st, const {t.companion}& c)", "{", "    int i = 0;"]
        for c in t.columns:
            m = member(c.field)
            out.append(f"    if (c.{m}.present()) {bind_call(c, db, '++i', f'c.{m}.value()')}")
        out += ["}", ""]
    out += [f"void {cls}::bindRow(sql::Statement& st, const {t.row}& r)", "{", "    int i = 0;"]
    for c in t.columns:
        m = member(c.field)
        if c.nullable:
            out.append(f"    if (r.{m}) {bind_call(c, db, '++i', f'*r.{m}')}")
        else:
            out.append(f"    {bind_call(c, db, '++i', f'r.{m}')}")
    out += ["}", ""]
    out += [f"sql::ColumnMask {cls}::rowMask(const {t.row}& r)", "{", "    sql::ColumnMask m;"]
    for i, c in enumerate(t.columns):
        out.append(f"    m.set({i}, r.{member(c.field)}.has_value());" if c.nullable else f"    m.set({i});")
    out += ["    return m;", "}", ""]
    out += [f"{t.row} {cls}::readRow(const sql::Statement& st, int first)", "{", f"    {t.row} r;"]
    for i, c in enumerate(t.columns):
        out.append(f"    r.{member(c.field)} = st.{reader_name(c, db)}(first + {i}, {cpp_string(t.name + '.' + c.name)});")
    out += ["    return r;", "}", ""]
    out += [
        f"{t.row} {cls}::mapRow(const sql::ResultRow& row, const QString& prefix)",
        "{",
        "    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');",
        f"    {t.row} r;",
    ]
    for c in t.columns:
        label = f"(prefix.isEmpty() ? {cpp_string(c.name)} : {cpp_string(t.name + '.' + c.name)})"
        out.append(
            f"    r.{member(c.field)} = sql::ValueReader::{reader_name(c, db)}(row.find(p + {qs(c.name)}), {label});"
        )
    out += ["    return r;", "}", ""]
    return out


def gen_source(stem, tables, db, include_prefix):
    out = [
        f"// Generated by tools/tablegen from {stem}.tables.py. Do not edit.",
        f'#include "{include_prefix}/{stem}_tables.h"',
        "",
        '#include "app/data/sqlite/value_reader.h"',
        "",
        f"namespace {db.namespace} {{",
        "",
    ]
    for t in tables:
        out += gen_info(t, db)
        out += gen_row_methods(t, db)
        if t.companion:
            out += gen_companion_methods(t, db)
        out += gen_table_methods(t, db)
    out.append(f"}}  // namespace {db.namespace}")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------- database class


def ordered_tables(db, declared):
    unknown = sorted(set(declared) - set(db.tables))
    if unknown:
        raise SchemaError(f"tables declared but not in the {db.name} entity list: {', '.join(unknown)}")
    present = [declared[n] for n in db.tables if n in declared]
    missing = [n for n in db.tables if n not in declared]
    for name in db.index_order:
        if name not in db.tables:
            raise SchemaError(f"index order names unknown table {name}")
    for t in present:
        if t.indexes and t.name not in db.index_order:
            raise SchemaError(f"table {t.name} has indexes but is not in the index order")
    return present, missing


def gen_database(db, header_name, stems, present, missing, include_prefix):
    h = [
        "// Generated by tools/tablegen. Do not edit.",
        f"// The table objects of the database and its schema entity list: tables in",
        "// creation order, then indexes. Table objects are built on first use and kept.",
        "#pragma once",
        "",
        '#include "app/data/sqlite/connection.h"',
        '#include "app/data/sqlite/table_info.h"',
    ]
    h += [f'#include "{include_prefix}/{s}_tables.h"' for s in stems]
    h += [
        "",
        "#include <QStringList>",
        "",
        "#include <memory>",
        "#include <vector>",
        "",
        f"namespace {db.namespace} {{",
        "",
        f"class {db.name} {{",
        "public:",
        f"    explicit {db.name}(std::unique_ptr<sql::Connection> connection);",
        f"    virtual ~{db.name}();",
        f"    {db.name}(const {db.name}&) = delete;",
        f"    {db.name}& operator=(const {db.name}&) = delete;",
        "",
        "    [[nodiscard]] sql::Connection& connection() const { return *connection_; }",
        "",
    ]
    for t in present:
        h.append(f"    [[nodiscard]] {t.table_class}& {lower_camel(t.name)}();")
    h += [
        "",
        "    // Tables in creation order, then indexes in list order; a new list on each call.",
        "    [[nodiscard]] static std::vector<sql::SchemaEntity> allSchemaEntities();",
        "    [[nodiscard]] static std::vector<const sql::TableInfo*> allTables();",
        "    // Tables of the entity list that no schema source declares yet.",
        "    [[nodiscard]] static QStringList undeclaredTables();",
        "    [[nodiscard]] static QStringList entityListTables();",
        "",
        "private:",
        "    std::unique_ptr<sql::Connection> connection_;",
    ]
    h += [f"    std::unique_ptr<{t.table_class}> {lower_camel(t.name)}_;" for t in present]
    h += ["};", "", f"}}  // namespace {db.namespace}", ""]

    c = [
        "// Generated by tools/tablegen. Do not edit.",
        f'#include "{include_prefix}/{header_name}.h"',
        "",
        f"namespace {db.namespace} {{",
        "",
        f"{db.name}::{db.name}(std::unique_ptr<sql::Connection> connection) : connection_(std::move(connection)) {{}}",
        "",
        f"{db.name}::~{db.name}() = default;",
        "",
    ]
    for t in present:
        m = lower_camel(t.name)
        c += [
            f"{t.table_class}& {db.name}::{m}()",
            "{",
            f"    if (!{m}_) {m}_ = std::make_unique<{t.table_class}>(connection_.get());",
            f"    return *{m}_;",
            "}",
            "",
        ]
    by_name = {t.name: t for t in present}
    c += [f"std::vector<sql::SchemaEntity> {db.name}::allSchemaEntities()", "{", "    std::vector<sql::SchemaEntity> list;"]
    for t in present:
        c.append(f"    list.push_back({{sql::SchemaEntity::Kind::table, {cpp_string(t.name)}, {t.table_class}::info().createSql}});")
    for name in db.index_order:
        if name in by_name:
            t = by_name[name]
            c.append(f"    for (const auto& index : {t.table_class}::info().indexes)")
            c.append("        list.push_back({sql::SchemaEntity::Kind::index, index.name, index.sql});")
    c += ["    return list;", "}", ""]
    c += [f"std::vector<const sql::TableInfo*> {db.name}::allTables()", "{",
          "    return {" + ", ".join(f"&{t.table_class}::info()" for t in present) + "};", "}", ""]
    c += [f"QStringList {db.name}::undeclaredTables()", "{",
          "    return {" + ", ".join(qs(n) for n in missing) + "};", "}", ""]
    c += [f"QStringList {db.name}::entityListTables()", "{",
          "    return {" + ", ".join(qs(n) for n in db.tables) + "};", "}", ""]
    c += [f"}}  // namespace {db.namespace}", ""]
    return header_name, "\n".join(h), "\n".join(c)


# ---------------------------------------------------------------- loading


def load_schema(path):
    tables = []

    def table(name, **kwargs):
        tables.append(Table(name, source=path, **kwargs))

    env = {"table": table, "col": Column, "NOW": NOW, "sql": sql, "__builtins__": __builtins__}
    env.update({k.name: k for k in KINDS})
    with open(path, encoding="utf-8") as f:
        code = compile(f.read(), path, "exec")
    exec(code, env)  # noqa: S102 - schema sources are our own files
    return tables


def load_database(path):
    found = []

    def database(name, **kwargs):
        found.append(Database(name, **kwargs))

    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), {"database": database, "__builtins__": __builtins__})  # noqa: S102
    if len(found) != 1:
        raise SchemaError(f"{path}: declare exactly one database")
    return found[0]


def database_stem(path):
    base = os.path.basename(path)
    if not base.endswith(".database.py"):
        raise SchemaError(f"{path}: database declarations are named <file>.database.py")
    return base[: -len(".database.py")]


def stem_of(path):
    base = os.path.basename(path)
    if not base.endswith(".tables.py"):
        raise SchemaError(f"{path}: schema sources are named <group>.tables.py")
    return base[: -len(".tables.py")]


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def generate(database_path, schema_paths, out_dir, include_prefix):
    db = load_database(database_path)
    groups, declared = [], {}
    for path in sorted(schema_paths):
        stem = stem_of(path)
        tables = load_schema(path)
        for t in tables:
            if t.name in declared:
                raise SchemaError(f"table {t.name} declared twice ({declared[t.name].source}, {path})")
            declared[t.name] = t
        groups.append((stem, tables))
    present, missing = ordered_tables(db, declared)
    for stem, tables in groups:
        write_if_changed(os.path.join(out_dir, f"{stem}_tables.h"), gen_header(stem, tables, db, include_prefix))
        write_if_changed(os.path.join(out_dir, f"{stem}_tables.cpp"), gen_source(stem, tables, db, include_prefix))
    name, header, source = gen_database(db, database_stem(database_path), [s for s, _ in groups], present, missing,
                                        include_prefix)
    write_if_changed(os.path.join(out_dir, f"{name}.h"), header)
    write_if_changed(os.path.join(out_dir, f"{name}.cpp"), source)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--database", required=True, help="the database declaration (*.database.py)")
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--include-prefix", required=True, help="include path of the generated files")
    parser.add_argument("schemas", nargs="*", help="schema sources (*.tables.py)")
    args = parser.parse_args(argv)
    try:
        generate(args.database, args.schemas, args.out_dir, args.include_prefix)
    except (SchemaError, SyntaxError, TypeError, StopIteration) as error:
        print(f"tablegen: error: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
