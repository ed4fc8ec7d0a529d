// Turns a REST request on a table or procedure into one parameterised SQL
// statement whose first result cell is the JSON answer (reads and
// representations add the row count). Identifiers come from
// the schema cache; every value from the request is a bound parameter.
#pragma once

#include "tools/backend-standin/pg_link.h"
#include "tools/backend-standin/rest_query.h"
#include "tools/backend-standin/schema_cache.h"

#include <QJsonValue>
#include <QPair>

#include <variant>

namespace orvo::standin {

// Carries the HTTP status with the fields of the error answer; plain request errors can rely on
// the default of 400.
struct RestError {
    int status = 400;
    QString code;
    QString message;
    QString details;
    QString hint;
};

// `$n` in the text refers to entry n-1 of params, so the two must travel together unchanged.
struct SqlStatement {
    QByteArray sql;
    PgParams params;
    // Filled by read alone and empty for writes and procedure calls.
    QByteArray countSql;  // for count=exact on reads; same params
    // Set by rpc to tell the caller that the cell is not a JSON answer.
    bool voidResult = false;
    // Set by rpc for a function that returns neither a set nor void.
    bool scalarResult = false;
};

using QueryPairs = QList<QPair<QString, QString>>;
using Built = std::variant<SqlStatement, RestError>;

// ignoreDuplicates has an effect only together with upsert, which adds the ON CONFLICT clause;
// representation chooses between returned rows and a bare count.
struct WriteOptions {
    bool representation = false;
    bool mergeDuplicates = false;
    bool ignoreDuplicates = false;
    bool upsert = false;
};

// Meant for one statement per object: params_ and aliasCounter_ are never reset, so a second call
// would carry the first one's values and continue its numbering.
class RestSqlBuilder {
public:
    RestSqlBuilder(const SchemaCache& cache, QString schema) : cache_(cache), schema_(std::move(schema)) {}

    [[nodiscard]] Built read(const QString& table, const QueryPairs& query);
    [[nodiscard]] Built insert(const QString& table, const QueryPairs& query, const QJsonValue& body,
                               const WriteOptions& options);
    [[nodiscard]] Built update(const QString& table, const QueryPairs& query, const QJsonValue& body,
                               const WriteOptions& options);
    [[nodiscard]] Built remove(const QString& table, const QueryPairs& query, const WriteOptions& options);
    [[nodiscard]] Built rpc(const QString& function, const QJsonObject& args);

private:
    // Defined in the .cpp, which keeps the parsed form out of the interface.
    struct Plan;
    struct Embedded;
    [[nodiscard]] std::optional<RestError> plan(const RelationInfo& relation, const QueryPairs& query, Plan& into);
    [[nodiscard]] std::optional<RestError> selectList(const RelationInfo& relation, const QString& alias,
                                                      const QList<SelectItem>& items, const QString& path,
                                                      const Plan& plan, QStringList& out, QStringList& innerOut);
    [[nodiscard]] std::optional<RestError> whereOf(const RelationInfo& relation, const QString& alias,
                                                   const QString& path, const Plan& plan, QStringList& out);
    [[nodiscard]] std::optional<RestError> condition(const RelationInfo& relation, const QString& alias,
                                                     const Condition& cond, QString& out);
    [[nodiscard]] Built wrapRows(const RelationInfo& relation, const QByteArray& mutation, const Plan& plan,
                                 bool representation);
    QString bind(const QString& value);
    QString bindNull();
    const RelationInfo* relationOrError(const QString& table, RestError& error) const;

    // Held by reference, so the cache must outlive the builder; relation pointers used while
    // building point into it.
    const SchemaCache& cache_;
    QString schema_;
    PgParams params_;
    int aliasCounter_ = 0;
};

}  // namespace orvo::standin
