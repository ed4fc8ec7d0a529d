"""C++ of one schema source: row structs, companions and table classes
(header), and their table descriptions, forms, binders and readers (source)."""

from schema_model import BOOL, DATETIME, SchemaError, create_table_sql, default_sql, upper_camel  # noqa: F401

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
    "bindRow", "rowMask", "readRow", "mapRow", "integrityFailures", "checkIntegrity",
}




def member(field):
    return field + "_" if field in CPP_KEYWORDS else field


def accessor(field):
    return field + "Column" if field in TABLE_RESERVED or field in CPP_KEYWORDS else field


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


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


def codec(db):
    return db.datetime_codec[1] if db.datetime_codec else None


def bind_call(col, db, index, value):
    if col.kind is DATETIME and codec(db):
        return f"st.bind({index}, {codec(db)}::toSql({value}));"
    if col.kind is DATETIME:
        fn = "bindIsoText" if db.datetime == "text" else "bindSeconds"
        return f"st.{fn}({index}, {value});"
    return f"st.bind({index}, {value});"


def sql_value(col, db, value):
    """C++ expression turning a field value into an sql::SqlValue."""
    if col.kind is DATETIME and codec(db):
        return f"{codec(db)}::toSql({value})"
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
    out = [f"struct {t.companion};", ""] if t.copy_with else []
    out += [f"// One stored row of {t.name}.", f"struct {t.row} {{"]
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
    ]
    if t.copy_with:
        out += ["    // This row with the present slots of `changes` in place of its fields.",
                f"    [[nodiscard]] {t.row} copyWith(const {t.companion}& changes) const;"]
    out.append("};")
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
        *([
            "    // This record with the present slots of `changes` in place of its own.",
            f"    [[nodiscard]] {t.companion} copyWith(const {t.companion}& changes) const;",
        ] if t.copy_with else []),
        "};",
    ]
    return out


def key_params(t):
    return [t.column(k) for k in t.primary_key]


def gen_integrity_decls(t):
    out = [
        "",
        "    using IntegrityFailures = std::vector<std::pair<QString, QString>>;",
        "    // The failing fields of a write, in column order, as (field, message); the",
        "    // rule on required columns applies to inserts only. Text lengths count UTF-16 units.",
        "    [[nodiscard]] static IntegrityFailures integrityFailures(const sql::ColumnValues& values, bool isInserting);",
        "    // The same check read straight from the record's fields, without a column map.",
        f"    [[nodiscard]] static IntegrityFailures integrityFailures(const {t.row}& row, bool isInserting);",
    ]
    if t.companion:
        out.append(
            f"    [[nodiscard]] static IntegrityFailures integrityFailures(const {t.companion}& companion, bool isInserting);")
    out += [
        "    // Throws sql::InvalidDataError naming every failing field; nothing is written then.",
        "    // Every insert, upsert and update of this table runs it first.",
        f"    static void checkIntegrity(const {t.row}& row, bool isInserting);",
    ]
    if t.companion:
        out.append(f"    static void checkIntegrity(const {t.companion}& companion, bool isInserting);")
    if any(c.min_length is not None or c.max_length is not None for c in t.columns):
        out += [
            "",
            "private:",
            "    static void checkLength(IntegrityFailures& failures, const char* field, const QString& text, int min,",
            "                            int max);",
        ]
    return out


def gen_table_class(t, db=None):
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
    ]
    if db is not None and checked(t, db):
        out += gen_integrity_decls(t)
    out.append("};")
    return out


def checked(t, db):
    """Whether the table gets the field-by-field write check and its messages."""
    return db.integrity_messages or t.checked


def gen_header(stem, tables, db, include_prefix):
    for t in tables:
        if checked(t, db):
            continue
        for c in t.columns:
            if c.min_length is not None or c.max_length is not None:
                raise SchemaError(f"table {t.name}: length bounds need a checked table")
    out = [
        f"// Generated by tools/tablegen from {stem}.tables.py. Do not edit.",
        "#pragma once",
        "",
        '#include "base/sqlite/table.h"',
        "",
        "#include <QJsonObject>",
        "#include <QString>",
        "",
        "#include <optional>",
        *(["#include <utility>", "#include <vector>"] if any(checked(t, db) for t in tables) else []),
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
        out += gen_table_class(t, db) + [""]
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
        label = cpp_string(t.name + '.' + c.name)
        if c.kind is DATETIME and codec(db):
            fn = "optional" if c.nullable else "required"
            out.append(f"    r.{member(c.field)} = {codec(db)}::{fn}(st.optionalText(first + {i}, {label}), {label});")
            continue
        out.append(f"    r.{member(c.field)} = st.{reader_name(c, db)}(first + {i}, {label});")
    out += ["    return r;", "}", ""]
    out += [
        f"{t.row} {cls}::mapRow(const sql::ResultRow& row, const QString& prefix)",
        "{",
        "    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');",
        f"    {t.row} r;",
    ]
    for c in t.columns:
        label = f"(prefix.isEmpty() ? {cpp_string(c.name)} : {cpp_string(t.name + '.' + c.name)})"
        if c.kind is DATETIME and codec(db):
            fn = "optional" if c.nullable else "required"
            text = f"sql::ValueReader::optionalText(row.find(p + {qs(c.name)}), {label})"
            out.append(f"    r.{member(c.field)} = {codec(db)}::{fn}({text}, {label});")
            continue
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
        '#include "base/sqlite/value_reader.h"',
        *(['#include "base/sqlite/sql_error.h"'] if any(checked(t, db) for t in tables) else []),
        *([f'#include "{db.datetime_codec[0]}"'] if db.datetime_codec else []),
        "",
        f"namespace {db.namespace} {{",
        "",
    ]
    for t in tables:
        out += gen_info(t, db)
        out += gen_row_methods(t, db)
        if t.companion:
            out += gen_companion_methods(t, db)
        if t.copy_with:
            out += gen_copy_with(t)
        out += gen_table_methods(t, db)
        if checked(t, db):
            out += gen_integrity_methods(t)
    out.append(f"}}  // namespace {db.namespace}")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------- integrity check

MSG_REQUIRED = "This value was required, but isn't present"
MSG_NOT_NULL = "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted."


def gen_integrity_methods(t):
    cls = t.table_class
    bounds = ", ".join(
        f"{{{-1 if c.min_length is None else c.min_length}, {-1 if c.max_length is None else c.max_length}}}"
        for c in t.columns
    )
    out = [
        f"std::vector<std::pair<QString, QString>> {cls}::integrityFailures(const sql::ColumnValues& values,",
        "                                                                bool isInserting)",
        "{",
        "    // Minimum and maximum text length per column, -1 where unbounded.",
        f"    static const int bounds[][2] = {{{bounds}}};",
        "    const auto& columns = info().columns;",
        "    std::vector<std::pair<QString, QString>> failures;",
        "    std::size_t next = 0;  // column maps come in column order: look there first",
        "    for (std::size_t i = 0; i < columns.size(); ++i) {",
        "        const sql::ColumnInfo& c = columns[i];",
        "        const QLatin1String name(c.name);",
        "        const sql::SqlValue* value = nullptr;",
        "        if (next < values.size() && values[next].name == name) {",
        "            value = &values[next++].value;",
        "        } else {",
        "            for (const sql::ColumnValue& v : values) {",
        "                if (v.name == name) {",
        "                    value = &v.value;",
        "                    break;",
        "                }",
        "            }",
        "        }",
        "        const auto field = [&c] { return QString::fromUtf8(c.field); };",
        "        if (!value) {",
        "            if (isInserting && info().required.test(int(i))) {",
        f"                failures.emplace_back(field(), QStringLiteral({cpp_string(MSG_REQUIRED)}));",
        "            }",
        "            continue;",
        "        }",
        "        if (value->isNull()) {",
        f"            if (!c.nullable) failures.emplace_back(field(), QStringLiteral({cpp_string(MSG_NOT_NULL)}));",
        "            continue;",
        "        }",
        "        if (value->type() != sql::SqlValue::Type::text) continue;",
        "        const qsizetype length = value->text().size();",
        "        if (bounds[i][0] >= 0 && length < bounds[i][0]) {",
        '            failures.emplace_back(field(), QStringLiteral("Must at least be %1 characters long.").arg(bounds[i][0]));',
        "        } else if (bounds[i][1] >= 0 && length > bounds[i][1]) {",
        '            failures.emplace_back(field(), QStringLiteral("Must at most be %1 characters long.").arg(bounds[i][1]));',
        "        }",
        "    }",
        "    return failures;",
        "}",
        "",
    ]
    out += gen_direct_integrity(t)
    kinds = [(t.row, "row")] + ([(t.companion, "companion")] if t.companion else [])
    for type_name, arg in kinds:
        out += [
            f"void {cls}::checkIntegrity(const {type_name}& {arg}, bool isInserting)",
            "{",
            f"    const auto failures = integrityFailures({arg}, isInserting);",
            "    if (failures.empty()) return;",
            f'    QString message = QStringLiteral("Sorry, ") + {arg}.toString() +',
            '                      QStringLiteral(" cannot be used for that because: \\n");',
            "    for (const auto& [field, reason] : failures) {",
            '        message += QStringLiteral("\\u2022 ") + field + QStringLiteral(": ") + reason + QLatin1Char(\'\\n\');',
            "    }",
            "    throw sql::InvalidDataError(message);",
            "}",
            "",
        ]
    return out


def bounded(c):
    return c.min_length is not None or c.max_length is not None


def length_test(c, text):
    lo = -1 if c.min_length is None else c.min_length
    hi = -1 if c.max_length is None else c.max_length
    return f"checkLength(failures, {cpp_string(c.field)}, {text}, {lo}, {hi});"


def gen_direct_integrity(t):
    """integrityFailures over a row's fields and a companion's slots: the same
    results as over their column maps, without building one."""
    cls = t.table_class
    out = []
    if any(bounded(c) for c in t.columns):
        out += [
            f"void {cls}::checkLength(IntegrityFailures& failures, const char* field, const QString& text, int min, int max)",
            "{",
            "    if (min >= 0 && text.size() < min) {",
            '        failures.emplace_back(QString::fromLatin1(field), QStringLiteral("Must at least be %1 characters long.").arg(min));',
            "    } else if (max >= 0 && text.size() > max) {",
            '        failures.emplace_back(QString::fromLatin1(field), QStringLiteral("Must at most be %1 characters long.").arg(max));',
            "    }",
            "}",
            "",
        ]
    # A row holds every field: nothing required is missing, no non-null field is null.
    out += [f"{cls}::IntegrityFailures {cls}::integrityFailures(const {t.row}& row, bool /*isInserting*/)", "{",
            "    IntegrityFailures failures;"]
    for c in t.columns:
        if not bounded(c):
            continue
        m = member(c.field)
        out.append(f"    if (row.{m}) {length_test(c, '*row.' + m)}" if c.nullable else f"    {length_test(c, 'row.' + m)}")
    out += ["    return failures;", "}", ""]
    if not t.companion:
        return out
    out += [f"{cls}::IntegrityFailures {cls}::integrityFailures(const {t.companion}& companion, bool isInserting)", "{",
            "    IntegrityFailures failures;"]
    for c in t.columns:
        m = member(c.field)
        slot = f"companion.{m}"
        if c.required:
            out.append(f"    if (!{slot}.present() && isInserting) "
                       f"failures.emplace_back(QStringLiteral({cpp_string(c.field)}), QStringLiteral({cpp_string(MSG_REQUIRED)}));")
        if not bounded(c):
            continue
        if c.nullable:
            out.append(f"    if ({slot}.present() && {slot}.value()) {length_test(c, '*' + slot + '.value()')}")
        else:
            out.append(f"    if ({slot}.present()) {length_test(c, slot + '.value()')}")
    out += ["    return failures;", "}", ""]
    return out


def gen_copy_with(t):
    out = [f"{t.row} {t.row}::copyWith(const {t.companion}& changes) const", "{", f"    {t.row} copy = *this;"]
    out += [f"    if (changes.{member(c.field)}.present()) copy.{member(c.field)} = changes.{member(c.field)}.value();"
            for c in t.columns]
    out += ["    return copy;", "}", ""]
    out += [f"{t.companion} {t.companion}::copyWith(const {t.companion}& changes) const", "{",
            f"    {t.companion} copy = *this;"]
    slots = [member(c.field) for c in t.columns] + (["rowid"] if t.has_rowid else [])
    out += [f"    if (changes.{m}.present()) copy.{m} = changes.{m};" for m in slots]
    out += ["    return copy;", "}", ""]
    return out
