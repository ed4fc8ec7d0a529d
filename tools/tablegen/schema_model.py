"""The declarations of a schema source and the SQL texts they give: column
kinds, columns, tables, the database list, CREATE TABLE and default literals."""

import re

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
    def __init__(self, name, kind, constraint=None, *, null=False, default=_NO_DEFAULT, field=None,
                 min_length=None, max_length=None):
        if not isinstance(kind, Kind):
            raise SchemaError(f"column {name}: unknown kind {kind!r}")
        if not re.fullmatch(r"[a-z_][a-z0-9_]*", name):
            raise SchemaError(f"column {name!r}: SQL names are snake_case")
        self.name, self.kind, self.constraint, self.nullable = name, kind, constraint, null
        self.default = default
        self.field = field or lower_camel(name)
        if (min_length is not None or max_length is not None) and kind is not TEXT:
            raise SchemaError(f"column {name}: length bounds are for TEXT columns")
        if min_length is not None and max_length is not None and min_length > max_length:
            raise SchemaError(f"column {name}: min_length above max_length")
        self.min_length, self.max_length = min_length, max_length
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
                 primary_key=None, unique_keys=(), indexes=(), source="", copy_with=False, checked=False):
        if not re.fullmatch(r"[a-z_][a-z0-9_]*", name):
            raise SchemaError(f"table {name!r}: SQL names are snake_case")
        self.name, self.row, self.columns, self.aliased = name, row, list(columns), aliased
        self.source = source
        # The field-by-field write check of integrity_messages for this table alone.
        self.checked = checked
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
        # Row and companion get copyWith(companion): the present slots replace fields.
        if copy_with and self.companion is None:
            raise SchemaError(f"table {name}: copy_with needs a companion")
        self.copy_with = copy_with

    def column(self, name):
        return next(c for c in self.columns if c.name == name)


class Database:
    def __init__(self, name, *, namespace, tables, index_order=(), datetime="integer", integrity_messages=False,
                 datetime_codec=None):
        if datetime not in ("integer", "text"):
            raise SchemaError("datetime is 'integer' or 'text'")
        self.name, self.namespace, self.tables = name, namespace, list(tables)
        self.index_order, self.datetime = list(index_order), datetime
        # Generates checkIntegrity(): the per-field check with length bounds and
        # the "Sorry, ... cannot be used for that because:" error.
        self.integrity_messages = integrity_messages
        # ("header.h", "ns::Class"): a class whose toSql/required/optional write
        # and read the date-time text of a "text" database in its own forms.
        if datetime_codec is not None and (datetime != "text" or len(datetime_codec) != 2):
            raise SchemaError("datetime_codec is (header, class) of a database with datetime='text'")
        self.datetime_codec = datetime_codec


def parse_index(text, table):
    # A partial index ends in its WHERE clause (a code unique among live rows).
    m = re.fullmatch(r'CREATE (UNIQUE )?INDEX ([A-Za-z0-9_]+) ON ("?)([a-z0-9_]+)\3 \(([^()]+)\)( WHERE [^;]+)?', text)
    if not m:
        raise SchemaError(f"table {table}: cannot read index statement {text!r}")
    if m.group(4) != table:
        raise SchemaError(f"table {table}: index {m.group(2)} is on {m.group(4)}")
    return {"name": m.group(2), "sql": text}


def lower_camel(name):
    parts = name.split("_")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])


def upper_camel(name):
    return "".join(p[:1].upper() + p[1:] for p in name.split("_"))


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
