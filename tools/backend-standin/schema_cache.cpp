/*
 * Reads the tables, foreign keys and functions of the exposed schemas out of PostgreSQL's system
 * catalogues and answers lookups from memory afterwards. Three queries each return their whole
 * result as one JSON text in a single cell, which load() parses into hashes keyed by "schema.name"
 * and a plain list of foreign keys. The lookups hand out pointers into those hashes, so load() has
 * to come first, and running it again invalidates the pointers given out before.
 */
#include "tools/backend-standin/schema_cache.h"

#include "tools/backend-standin/pg_link.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvo::standin {

namespace {
// Takes tables, views, materialized views, partitioned and foreign tables. System columns have
// numbers below 1 and dropped columns keep their row in pg_attribute, so both are filtered out.
// The primary key follows the order of its index, not of the table: a key declared as (b, a) gives
// ["b", "a"].
const char* kRelationsSql = R"SQL(
SELECT coalesce(json_agg(json_build_object(
  'schema', n.nspname, 'name', c.relname,
  'columns', (SELECT json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod))
                               ORDER BY a.attnum)
                FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped),
  'pk', (SELECT json_agg(a.attname ORDER BY array_position(i.indkey::int2[], a.attnum))
           FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey)
          WHERE i.indrelid = c.oid AND i.indisprimary))), '[]')::text
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = ANY($1::text[]) AND c.relkind IN ('r', 'v', 'm', 'p', 'f'))SQL";

// Sorting by the ordinality keeps both column lists in the constraint's own order, so
// fromColumns[i] refers to toColumns[i] in a key of several columns. A key is listed only if both
// of its ends lie in the given schemas.
const char* kForeignKeysSql = R"SQL(
SELECT coalesce(json_agg(json_build_object(
  'name', con.conname, 'fromSchema', fn.nspname, 'fromTable', fc.relname,
  'fromColumns', (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.conkey) WITH ORDINALITY k(num, ord)
                    JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.num),
  'toSchema', tn.nspname, 'toTable', tc.relname,
  'toColumns', (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.confkey) WITH ORDINALITY k(num, ord)
                  JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.num))), '[]')::text
FROM pg_constraint con
JOIN pg_class fc ON fc.oid = con.conrelid JOIN pg_namespace fn ON fn.oid = fc.relnamespace
JOIN pg_class tc ON tc.oid = con.confrelid JOIN pg_namespace tn ON tn.oid = tc.relnamespace
WHERE con.contype = 'f' AND fn.nspname = ANY($1::text[]) AND tn.nspname = ANY($1::text[]))SQL";

// PostgreSQL leaves proallargtypes and proargmodes null when all arguments are plain inputs, and
// proargnames null when none has a name. The fallbacks fill in arrays of the same length, so
// unnest can walk the three side by side. Only input, in-out and variadic arguments are kept,
// because pronargdefaults counts from the end of just these.
const char* kFunctionsSql = R"SQL(
SELECT coalesce(json_agg(json_build_object(
  'schema', n.nspname, 'name', p.proname, 'set', p.proretset, 'void', p.prorettype = 'void'::regtype,
  'defaults', p.pronargdefaults,
  'args', coalesce((SELECT json_agg(json_build_object('name', coalesce(a.name, ''), 'type', format_type(a.type, NULL))
                                    ORDER BY a.ord)
                      FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]),
                                  coalesce(p.proargmodes, array_fill('i'::"char", ARRAY[p.pronargs])),
                                  coalesce(p.proargnames, array_fill(''::text, ARRAY[p.pronargs])))
                           WITH ORDINALITY a(type, mode, name, ord)
                     WHERE a.mode IN ('i', 'b', 'v')), '[]'))), '[]')::text
FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
WHERE n.nspname = ANY($1::text[]) AND p.prokind = 'f')SQL";

// A JSON null, such as the pk of a view, turns into an empty list here, since toArray() gives an
// empty array for it.
QStringList strings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& item : value.toArray()) out.append(item.toString());
    return out;
}

// Writes a PostgreSQL array literal for the $1::text[] parameter: public and nursery become
// {"public","nursery"}. The quotes keep a comma or brace in a name from splitting it.
QByteArray schemaArray(const QStringList& schemas)
{
    QStringList quoted;
    for (QString schema : schemas) quoted.append(QLatin1Char('"') + schema.remove(QLatin1Char('"')) + QLatin1Char('"'));
    return (QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8();
}
}  // namespace

// A quote inside a quoted SQL identifier is written twice: a"b becomes "a""b".
QString quoteIdent(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The pointer leads into `columns`, so it holds only while this list lives unchanged; nullptr
// means no such column. Case counts.
const ColumnInfo* RelationInfo::column(const QString& name) const
{
    for (const ColumnInfo& info : columns)
        if (info.name == name) return &info;
    return nullptr;
}

// Empties the cache before it asks the database, so after a failure no old entries remain, while
// schemas() already names the new list.
bool SchemaCache::load(PgLink& link, const QStringList& schemas, QString* error)
{
    schemas_ = schemas;
    relations_.clear();
    foreignKeys_.clear();
    functions_.clear();
    const PgParams params{schemaArray(schemas)};
    const PgResult relations = link.exec(kRelationsSql, params);
    const PgResult keys = link.exec(kForeignKeysSql, params);
    const PgResult functions = link.exec(kFunctionsSql, params);
    // All three results are checked before the first is parsed, so a failed query never leaves the
    // cache half filled.
    for (const PgResult* result : {&relations, &keys, &functions}) {
        if (!result->ok()) {
            if (error) *error = result->error->message;
            return false;
        }
    }
    for (const QJsonValue& value : QJsonDocument::fromJson(relations.value(0, 0)).array()) {
        const QJsonObject object = value.toObject();
        RelationInfo info;
        info.schema = object.value(QStringLiteral("schema")).toString();
        info.name = object.value(QStringLiteral("name")).toString();
        for (const QJsonValue& column : object.value(QStringLiteral("columns")).toArray())
            info.columns.append({column[QStringLiteral("name")].toString(), column[QStringLiteral("type")].toString()});
        info.primaryKey = strings(object.value(QStringLiteral("pk")));
        relations_.insert(info.schema + QLatin1Char('.') + info.name, info);
    }
    for (const QJsonValue& value : QJsonDocument::fromJson(keys.value(0, 0)).array()) {
        const QJsonObject o = value.toObject();
        foreignKeys_.append({o[QStringLiteral("name")].toString(), o[QStringLiteral("fromSchema")].toString(),
                             o[QStringLiteral("fromTable")].toString(), strings(o[QStringLiteral("fromColumns")]),
                             o[QStringLiteral("toSchema")].toString(), o[QStringLiteral("toTable")].toString(),
                             strings(o[QStringLiteral("toColumns")])});
    }
    for (const QJsonValue& value : QJsonDocument::fromJson(functions.value(0, 0)).array()) {
        const QJsonObject o = value.toObject();
        FunctionInfo info;
        info.schema = o[QStringLiteral("schema")].toString();
        info.name = o[QStringLiteral("name")].toString();
        info.returnsSet = o[QStringLiteral("set")].toBool();
        info.returnsVoid = o[QStringLiteral("void")].toBool();
        info.defaults = o[QStringLiteral("defaults")].toInt();
        for (const QJsonValue& arg : o[QStringLiteral("args")].toArray())
            info.args.append({arg[QStringLiteral("name")].toString(), arg[QStringLiteral("type")].toString()});
        // Overloads share a key, so they gather in one list, from which function() picks by
        // argument names.
        functions_[info.schema + QLatin1Char('.') + info.name].append(info);
    }
    return true;
}

const RelationInfo* SchemaCache::relation(const QString& schema, const QString& name) const
{
    const auto it = relations_.constFind(schema + QLatin1Char('.') + name);
    return it == relations_.constEnd() ? nullptr : &it.value();
}

// An overload fits when it knows each given name and when each argument without a default was
// given. The first one in the list that fits is returned.
const FunctionInfo* SchemaCache::function(const QString& schema, const QString& name, const QStringList& argNames) const
{
    const auto it = functions_.constFind(schema + QLatin1Char('.') + name);
    if (it == functions_.constEnd()) return nullptr;
    for (const FunctionInfo& info : it.value()) {
        QStringList names;
        for (const ColumnInfo& arg : info.args) names.append(arg.name);
        bool covers = true;
        for (const QString& given : argNames) covers = covers && names.contains(given);
        // Defaults belong to the trailing arguments, so only those in front are required: with 3
        // arguments and 1 default, indexes 0 and 1 must be among the given names.
        for (qsizetype i = 0; i < info.args.size() - info.defaults; ++i)
            covers = covers && argNames.contains(info.args[i].name);
        if (covers) return &info;
    }
    return nullptr;
}

}  // namespace orvo::standin
