// What the REST layer knows of the exposed schemas, read from the catalogue at
// start: tables and views with their columns and keys, foreign keys for
// embedding, and functions for remote procedure calls. Every identifier the
// SQL builder writes comes from here, never from the request.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvo::standin {

class PgLink;

struct ColumnInfo {
    QString name;
    QString type;  // as format_type() writes it
};

struct RelationInfo {
    QString schema;
    QString name;
    QList<ColumnInfo> columns;
    QStringList primaryKey;
    [[nodiscard]] const ColumnInfo* column(const QString& name) const;
};

struct ForeignKeyInfo {
    QString name;
    QString fromSchema, fromTable;
    QStringList fromColumns;
    QString toSchema, toTable;
    QStringList toColumns;
};

struct FunctionInfo {
    QString schema;
    QString name;
    QList<ColumnInfo> args;  // input arguments in order
    int defaults = 0;        // how many trailing arguments have defaults
    bool returnsSet = false;
    bool returnsVoid = false;
};

class SchemaCache {
public:
    // Reads the catalogue; false with `error` set when the database refuses.
    bool load(PgLink& link, const QStringList& schemas, QString* error);

    [[nodiscard]] const QStringList& schemas() const { return schemas_; }
    [[nodiscard]] const RelationInfo* relation(const QString& schema, const QString& name) const;
    [[nodiscard]] const QList<ForeignKeyInfo>& foreignKeys() const { return foreignKeys_; }
    // The overload whose argument names cover `argNames` exactly (defaults may be left out).
    [[nodiscard]] const FunctionInfo* function(const QString& schema, const QString& name,
                                               const QStringList& argNames) const;

private:
    QStringList schemas_;
    QHash<QString, RelationInfo> relations_;  // "schema.name"
    QList<ForeignKeyInfo> foreignKeys_;
    QHash<QString, QList<FunctionInfo>> functions_;
};

// "schema"."name" quoted for SQL; names come from the cache.
[[nodiscard]] QString quoteIdent(const QString& name);

}  // namespace orvo::standin
