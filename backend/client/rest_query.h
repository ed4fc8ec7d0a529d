// Builds the REST calls of the hosted backend: select with embedded resources,
// filters, order, limit, row-count shape, insert and upsert with conflict
// columns and representation, update, delete and remote procedures, on the
// public schema or another one. A value: copy it, build it, turn it into a
// `RestRequest`. Any thread.
#pragma once

#include "backend/client/rest_filter.h"
#include "backend/client/rest_request.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace orvo::backend {

enum class Direction { ascending, descending };
enum class Nulls { first, last };
enum class Returning { minimal, representation };

class RestQuery {
public:
    // Long `in` lists are sent in requests of at most this many values.
    static constexpr int kInChunkSize = 100;

    [[nodiscard]] static RestQuery from(const QString& table);
    [[nodiscard]] static RestQuery rpc(const QString& function, const QJsonDocument& arguments);

    // Whitespace outside double quotes is dropped, as the server ignores it.
    [[nodiscard]] RestQuery select(const QString& columns = QStringLiteral("*")) const;
    [[nodiscard]] RestQuery insert(const QJsonDocument& rows, Returning returning = Returning::minimal) const;
    // `onConflict` names the unique columns, comma-separated.
    [[nodiscard]] RestQuery upsert(const QJsonDocument& rows, const QString& onConflict,
                                   Returning returning = Returning::minimal, bool ignoreDuplicates = false) const;
    [[nodiscard]] RestQuery update(const QJsonDocument& values, Returning returning = Returning::minimal) const;
    [[nodiscard]] RestQuery remove(Returning returning = Returning::minimal) const;

    [[nodiscard]] RestQuery where(const RestFilter& filter) const;
    [[nodiscard]] RestQuery eq(const QString& column, const QVariant& value) const;
    [[nodiscard]] RestQuery in(const QString& column, const QStringList& values) const;
    [[nodiscard]] RestQuery order(const QString& column, Direction direction, Nulls nulls = Nulls::last,
                                  const QString& referencedTable = {}) const;
    [[nodiscard]] RestQuery limit(int count, const QString& referencedTable = {}) const;
    [[nodiscard]] RestQuery single() const;
    [[nodiscard]] RestQuery maybeSingle() const;
    // Tables and procedures of another schema (for example "nursery").
    [[nodiscard]] RestQuery schema(const QString& name) const;

    // The same query once per chunk of `values` as an `in` filter on `column`;
    // none at all for an empty list, since no row can match it.
    [[nodiscard]] QList<RestQuery> inChunks(const QString& column, const QStringList& values,
                                            int chunkSize = kInChunkSize) const;

    [[nodiscard]] RestRequest toRequest() const;

private:
    RestQuery() = default;
    [[nodiscard]] RestQuery withReturning(QByteArray method, const QJsonDocument& body, Returning returning) const;

    QString path_;
    QByteArray method_ = "GET";
    QString select_;
    QList<RestFilter> filters_;
    QList<QPair<QString, QString>> modifiers_;
    QStringList orders_;
    QStringList prefer_;
    QString onConflict_;
    QString schema_;
    QByteArray body_;
    ResultShape shape_ = ResultShape::many;
    bool rpc_ = false;
};

}  // namespace orvo::backend
