#!/usr/bin/env python3
"""Turns declarative table schemas (*.tables.py) into C++ table, row and
companion classes, plus one database class that owns the tables and lists the
schema entities. Python 3 standard library only. See README.md."""

import argparse
import os
import sys

from cpp_database import gen_database, ordered_tables
from cpp_tables import gen_header, gen_source
from schema_model import BOOL, DATETIME, INTEGER, KINDS, NOW, TEXT, Column, Database, SchemaError, Table, sql

# ---------------------------------------------------------------- loading


def sync_columns(*, created=True):
    """The bookkeeping tail most synchronised tables end with."""
    tail = [Column("created_at", DATETIME, default=NOW)] if created else []
    return tail + [
        Column("updated_at", DATETIME, default=NOW),
        Column("deleted_at", DATETIME, null=True),
        Column("is_pushed", BOOL, default=False),
    ]


# The standard indexes a synchronised table may end with, by name.
SYNC_INDEX_COLUMNS = {
    "is_pushed": "is_pushed",
    "updated_at": "updated_at",
    "sync_updated": "updated_at, deleted_at",
}


def synced_shape(name, *, columns, indexes=(), autoincrement=False, created=True, remote_id_index=True,
                 sync_indexes=("is_pushed", "sync_updated"), **table_options):
    """The table() arguments of a synchronised table: the id and remote_id
    head, the given columns, the bookkeeping tail; the remote_id index, the
    given indexes, then the named standard ones."""
    unknown = [i for i in sync_indexes if i not in SYNC_INDEX_COLUMNS]
    if unknown:
        raise SchemaError(f"table {name}: unknown sync index {unknown[0]!r}")
    key = Column("id", INTEGER, "PRIMARY KEY AUTOINCREMENT") if autoincrement else Column("id", TEXT)
    head = [key, Column("remote_id", INTEGER, null=True)]
    first = [f"CREATE INDEX idx_{name}_remote_id ON {name} (remote_id)"] if remote_id_index else []
    # A bare column name stands for the usual one-column index idx_<table>_<column>.
    given = [i if i.startswith("CREATE ") else f"CREATE INDEX idx_{name}_{i} ON {name} ({i})" for i in indexes]
    last = [f"CREATE INDEX idx_{name}_{i} ON {name} ({SYNC_INDEX_COLUMNS[i]})" for i in sync_indexes]
    return dict(table_options, columns=[*head, *columns, *sync_columns(created=created)],
                indexes=[*first, *given, *last])


def load_schema(path):
    tables = []

    def table(name, **kwargs):
        tables.append(Table(name, source=path, **kwargs))

    def synced_table(name, **kwargs):
        table(name, **synced_shape(name, **kwargs))

    env = {"table": table, "synced_table": synced_table, "col": Column, "sync_columns": sync_columns, "NOW": NOW,
           "sql": sql, "__builtins__": __builtins__}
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
    name, header, source, all_tables = gen_database(db, database_stem(database_path), [s for s, _ in groups], present,
                                                    missing, include_prefix)
    write_if_changed(os.path.join(out_dir, f"{name}.h"), header)
    write_if_changed(os.path.join(out_dir, f"{name}.cpp"), source)
    write_if_changed(os.path.join(out_dir, f"{name}_all_tables.h"), all_tables)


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
