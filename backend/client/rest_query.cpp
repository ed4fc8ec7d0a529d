/*
 * Collects the parts of a REST call step by step and assembles them in `toRequest`. Each builder
 * method copies the query, changes the copy and returns it, so a shared base query can be extended
 * in several directions and a dropped return value loses the step. The write methods meet in
 * `withReturning`, which sets the method, body and `Prefer` entry. Order matters between `select`
 * and a write, because `select` looks at the method set so far.
 */
#include "backend/client/rest_query.h"

#include <QUrl>

namespace orvo::backend {

namespace {
QString stripWhitespace(const QString& columns)
{
    QString out;
    bool quoted = false;
    for (const QChar c : columns) {
        // The flag flips at each double quote, so `id, "full name"` becomes `id,"full name"` and
        // the space inside the quoted name survives.
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c.isSpace()) continue;
        out += c;
    }
    return out;
}

// Aims a modifier at an embedded table: `order` for `items` becomes `items.order`, and without a
// table the key applies to the outer rows.
QString prefixed(const QString& referencedTable, const QString& key)
{
    return referencedTable.isEmpty() ? key : referencedTable + QLatin1Char('.') + key;
}
}  // namespace

RestQuery RestQuery::from(const QString& table)
{
    RestQuery query;
    // Percent-encoding also covers a slash, so `a/b` becomes `a%2Fb` and the name stays a single
    // path segment.
    query.path_ = QStringLiteral("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(table));
    return query;
}

RestQuery RestQuery::rpc(const QString& function, const QJsonDocument& arguments)
{
    RestQuery query;
    query.path_ = QStringLiteral("/rest/v1/rpc/") + QString::fromLatin1(QUrl::toPercentEncoding(function));
    query.method_ = "POST";
    // A procedure called without arguments still sends an empty JSON object. The body is therefore
    // not empty, and `toRequest` adds the content type.
    query.body_ = arguments.isNull() ? QByteArray("{}") : arguments.toJson(QJsonDocument::Compact);
    query.rpc_ = true;
    return query;
}

RestQuery RestQuery::select(const QString& columns) const
{
    RestQuery query = *this;
    query.select_ = stripWhitespace(columns);
    // A select after a write asks for the written rows back.
    if (method_ != "GET" && !rpc_) {
        // The write has already added a `return=` entry, so the minimal one is removed and the
        // other added only if absent; the header would otherwise carry both. A select made before
        // the write finds `GET` here and only sets the columns.
        query.prefer_.removeAll(QStringLiteral("return=minimal"));
        if (!query.prefer_.contains(QStringLiteral("return=representation")))
            query.prefer_.append(QStringLiteral("return=representation"));
    }
    return query;
}

RestQuery RestQuery::withReturning(QByteArray method, const QJsonDocument& body, Returning returning) const
{
    RestQuery query = *this;
    query.method_ = std::move(method);
    // A null document, as `remove` passes, leaves the body as it was.
    if (!body.isNull()) query.body_ = body.toJson(QJsonDocument::Compact);
    query.prefer_.append(returning == Returning::representation ? QStringLiteral("return=representation")
                                                                : QStringLiteral("return=minimal"));
    return query;
}

RestQuery RestQuery::insert(const QJsonDocument& rows, Returning returning) const
{
    return withReturning("POST", rows, returning);
}

RestQuery RestQuery::upsert(const QJsonDocument& rows, const QString& onConflict, Returning returning,
                            bool ignoreDuplicates) const
{
    RestQuery query = *this;
    // The conflict handling goes into `Prefer`, while the conflict columns travel as the
    // `on_conflict` query pair.
    query.prefer_.append(ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                          : QStringLiteral("resolution=merge-duplicates"));
    query.onConflict_ = stripWhitespace(onConflict);
    return query.withReturning("POST", rows, returning);
}

RestQuery RestQuery::update(const QJsonDocument& values, Returning returning) const
{
    return withReturning("PATCH", values, returning);
}

RestQuery RestQuery::remove(Returning returning) const
{
    return withReturning("DELETE", {}, returning);
}

RestQuery RestQuery::where(const RestFilter& filter) const
{
    RestQuery query = *this;
    // Filters add up rather than replace each other, and two on the same column become two pairs
    // with the same key.
    query.filters_.append(filter);
    return query;
}

RestQuery RestQuery::eq(const QString& column, const QVariant& value) const
{
    return where(RestFilter::eq(column, value));
}

RestQuery RestQuery::in(const QString& column, const QStringList& values) const
{
    return where(RestFilter::in(column, values));
}

RestQuery RestQuery::order(const QString& column, Direction direction, Nulls nulls,
                           const QString& referencedTable) const
{
    RestQuery query = *this;
    const QString term = column + (direction == Direction::ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                         (nulls == Nulls::first ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast"));
    const QString key = prefixed(referencedTable, QStringLiteral("order"));
    // Further orders on the same table join the existing pair, so the first call stays the leading
    // sort key: `a.asc.nullslast,b.desc.nullsfirst`. The loop edits the copy, not this query.
    for (auto& [k, value] : query.modifiers_) {
        if (k == key) {
            value += QLatin1Char(',') + term;
            return query;
        }
    }
    query.modifiers_.append({key, term});
    return query;
}

RestQuery RestQuery::limit(int count, const QString& referencedTable) const
{
    RestQuery query = *this;
    query.modifiers_.append({prefixed(referencedTable, QStringLiteral("limit")), QString::number(count)});
    return query;
}

RestQuery RestQuery::single() const
{
    RestQuery query = *this;
    query.shape_ = ResultShape::single;
    return query;
}

RestQuery RestQuery::maybeSingle() const
{
    RestQuery query = *this;
    query.shape_ = ResultShape::maybeSingle;
    return query;
}

RestQuery RestQuery::schema(const QString& name) const
{
    RestQuery query = *this;
    query.schema_ = name;
    return query;
}

QList<RestQuery> RestQuery::inChunks(const QString& column, const QStringList& values, int chunkSize) const
{
    QList<RestQuery> chunks;
    // A chunk size of zero or less becomes 1, since the loop below would not advance otherwise.
    const int size = qMax(1, chunkSize);
    // 250 values in chunks of 100 give queries with 100, 100 and 50 values; `mid` stops at the end
    // of the list. Each chunk keeps this query's order, limit and row shape, so these apply per
    // chunk and not to the combined rows.
    for (qsizetype start = 0; start < values.size(); start += size)
        chunks.append(in(column, values.mid(start, size)));
    return chunks;
}

RestRequest RestQuery::toRequest() const
{
    RestRequest request;
    request.method = method_;
    request.path = path_;
    request.shape = shape_;
    request.body = body_;
    if (!select_.isEmpty()) request.query.append({QStringLiteral("select"), select_});
    if (!onConflict_.isEmpty()) request.query.append({QStringLiteral("on_conflict"), onConflict_});
    // Pairs stay decoded here; `RestRequest::encodedQuery` encodes them when the URL is built.
    for (const RestFilter& filter : filters_) request.query.append({filter.key(), filter.value()});
    request.query.append(modifiers_);
    if (!schema_.isEmpty()) {
        // The schema header depends on the method: reads name it in `Accept-Profile`, others in
        // `Content-Profile`. A procedure call is a `POST` and so uses the second.
        const bool reads = method_ == "GET" || method_ == "HEAD";
        request.headers.append({reads ? QByteArray("Accept-Profile") : QByteArray("Content-Profile"), schema_.toUtf8()});
    }
    if (!body_.isEmpty()) request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    if (!prefer_.isEmpty()) request.headers.append({QByteArray("Prefer"), prefer_.join(QLatin1Char(',')).toUtf8()});
    return request;
}

}  // namespace orvo::backend
