/*
 * Turns one HTTP request into one built SQL statement and that statement's result back into an
 * HTTP answer. Identity, schema, path and JSON body are checked in that order, and the first
 * failure returns its own answer. The method and path then pick a call on RestSqlBuilder, which
 * yields a statement or a RestError. The statement runs inside StandinContext::runAs, where the
 * callback also decides through `commit` whether its effects are kept. The Prefer and Accept
 * headers shape the answer but do not choose the operation.
 */
#include "tools/backend-standin/rest_handler.h"

#include "tools/backend-standin/rest_sql.h"
#include "tools/backend-standin/timing_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvo::standin {

namespace {
// What the Prefer header asked for; a flag stays false when its token is absent. `merge` and
// `ignore` matter to inserts alone.
struct Preferences {
    bool representation = false;
    bool merge = false;
    bool ignore = false;
    bool countExact = false;
};

Preferences preferences(const HttpRequest& request)
{
    Preferences out;
    // Tokens are compared whole after trimming, so "return=representation, count=exact" sets two
    // flags. Unknown tokens are skipped without an error.
    for (QByteArray part : request.header("prefer").split(',')) {
        part = part.trimmed();
        if (part == "return=representation") out.representation = true;
        else if (part == "resolution=merge-duplicates") out.merge = true;
        else if (part == "resolution=ignore-duplicates") out.ignore = true;
        else if (part == "count=exact" || part == "count=planned" || part == "count=estimated") out.countExact = true;
    }
    return out;
}

HttpResponse fromError(const RestError& error)
{
    return restError(error.status, error.code, error.message, error.details, error.hint);
}

// The HTTP status is derived from the SQLSTATE and the caller's role together; the body still
// carries the SQLSTATE itself as its code.
HttpResponse sqlError(const PgError& error, const QString& role)
{
    return restError(statusOfSqlState(error.code, role), error.code, error.message, error.detail, error.hint);
}

// The answer body as the client asked for it: an array, or one object.
std::optional<HttpResponse> shape(const QByteArray& rows, bool singleObject, int status, QByteArray& body)
{
    if (!singleObject) {
        body = rows;
        return std::nullopt;
    }
    // Anything but a one-element array is refused. Text that does not parse as an array, such as
    // "null", counts as zero rows.
    const QJsonArray array = QJsonDocument::fromJson(rows).array();
    if (array.size() != 1)
        return restError(406, QStringLiteral("PGRST116"),
                         QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                         QStringLiteral("The result contains %1 rows").arg(array.size()));
    // A QJsonDocument holds an array or an object, not a bare scalar, so a scalar is written
    // inside an array and its brackets are cut off: [5] becomes 5.
    body = array.first().isObject() ? QJsonDocument(array.first().toObject()).toJson(QJsonDocument::Compact)
                                    : QJsonDocument(QJsonArray{array.first()}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    (void)status;
    return std::nullopt;
}

// The inserted messages' ids, for the timing log.
QStringList messageIds(const QJsonValue& body)
{
    QStringList ids;
    // The ids come from the request body, not from the database, so a row sent without a string id
    // yields an empty string.
    const QJsonArray rows = body.isArray() ? body.toArray() : QJsonArray{body};
    for (const QJsonValue& row : rows) ids.append(row.toObject().value(QStringLiteral("id")).toString());
    return ids;
}
}  // namespace

HttpResponse RestHandler::handle(const HttpRequest& request, const QString& path, PgLink& link)
{
    TimingLog& timing = TimingLog::instance();
    const bool timed = timing.enabled() && request.method == "POST" && path == QLatin1String("messages");
    // Read before the caller is identified, so the logged span includes that work.
    const qint64 received = timed ? TimingLog::now() : 0;
    const auto who = context_.identify(request);
    if (const auto* refused = std::get_if<HttpResponse>(&who)) return *refused;
    // Refers into `who`, which must outlive the callback below that captures it.
    const Identity& identity = std::get<Identity>(who);

    const bool reading = request.method == "GET" || request.method == "HEAD";
    // Reads name their schema in Accept-Profile, every other method in Content-Profile, including
    // a POST to a procedure.
    QString schema = QString::fromUtf8(request.header(reading ? "accept-profile" : "content-profile"));
    if (schema.isEmpty()) schema = QStringLiteral("public");
    if (!context_.config.exposedSchemas.contains(schema))
        return restError(406, QStringLiteral("PGRST106"),
                         QStringLiteral("The schema must be one of the following: ") +
                             context_.config.exposedSchemas.join(QStringLiteral(", ")));
    // A slash is accepted after the "rpc/" prefix alone: "rpc/name" passes, "messages/1" gets a
    // 404.
    if (path.isEmpty() || (path.contains(QLatin1Char('/')) && !path.startsWith(QLatin1String("rpc/"))))
        return restError(404, QStringLiteral("PGRST125"), QStringLiteral("Invalid path specified in request URL"));

    QJsonValue body;
    if (!request.body.trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        body = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    const Preferences prefer = preferences(request);
    const bool singleObject = request.header("accept").contains("application/vnd.pgrst.object+json");
    RestSqlBuilder builder(context_.cache, schema);

    Built built;
    int okStatus = 200;
    // Stays true for reads and procedures; the write branches replace it with the caller's
    // preference.
    bool representation = true;
    if (path.startsWith(QLatin1String("rpc/"))) {
        QJsonObject args = body.toObject();
        if (reading)
            for (const auto& [key, value] : request.query) args.insert(key, value);
        if (!body.isUndefined() && !body.isObject())
            return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        built = builder.rpc(path.mid(4), args);
    } else if (reading) {
        built = builder.read(path, request.query);
    } else if (request.method == "POST") {
        // The last flag is on when either way of resolving duplicates was requested, so a plain
        // POST leaves it off.
        WriteOptions options{prefer.representation, prefer.merge, prefer.ignore, prefer.merge || prefer.ignore};
        built = builder.insert(path, request.query, body, options);
        okStatus = 201;
        representation = prefer.representation;
    } else if (request.method == "PATCH" || request.method == "DELETE") {
        WriteOptions options{prefer.representation, false, false, false};
        built = request.method == "PATCH" ? builder.update(path, request.query, body, options)
                                          : builder.remove(path, request.query, options);
        representation = prefer.representation;
        okStatus = representation ? 200 : 204;
    } else {
        return restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
    }
    // Builder errors return here, before runAs is entered.
    if (const auto* error = std::get_if<RestError>(&built)) return fromError(*error);
    const SqlStatement& statement = std::get<SqlStatement>(built);

    HttpResponse answer = StandinContext::runAs(link, identity, [&](PgLink& db, bool& commit) {
        const PgResult result = db.exec(statement.sql, statement.params);
        if (!result.ok()) {
            // The error is returned as an ordinary answer, so `commit` has to be cleared by hand
            // to keep runAs from committing.
            commit = false;
            return sqlError(*result.error, identity.role);
        }
        if (statement.voidResult) return HttpResponse{204, {}, {}};
        // The rows arrive as one JSON text in the first column of the first row, not as separate
        // result rows.
        QByteArray rows = result.rows() > 0 ? result.value(0, 0) : QByteArray("null");
        // An empty value is sent as null so that the body remains valid JSON.
        if (statement.scalarResult) return HttpResponse::json(200, rows.isEmpty() ? QByteArray("null") : rows);
        HttpResponse response;
        if (!representation) {
            // An insert keeps its 201 without a body; PATCH and DELETE answer 204.
            response.status = okStatus == 201 ? 201 : 204;
            response.addHeader({"Content-Range", "*/*"});
            return response;
        }
        QByteArray out;
        if (auto refused = shape(rows, singleObject, okStatus, out)) {
            // Shaping happens inside the transaction so that a refusal can undo the write: a PATCH
            // that returns 3 rows to a caller wanting one object answers 406 and changes nothing.
            commit = false;
            return *refused;
        }
        response = HttpResponse::json(okStatus, out);
        // Reads and representations answer the rows and their number in one result.
        const qsizetype count = result.columns() > 1 ? result.value(0, 1).toLongLong() : 0;
        QByteArray total = "*";
        // The count takes the same parameters as the main statement, so both texts must agree on
        // their numbering. If it fails, the total stays "*".
        if (prefer.countExact && !statement.countSql.isEmpty()) {
            const PgResult counted = db.exec(statement.countSql, statement.params);
            if (counted.ok()) total = counted.value(0, 0);
        }
        response.addHeader({"Content-Range", count == 0 ? "*/" + total
                                                             : "0-" + QByteArray::number(count - 1) + '/' + total});
        // Cleared last, so HEAD passes through the same status and range steps as GET.
        if (request.method == "HEAD") response.body.clear();
        return response;
    });
    if (timed && answer.status < 300) {
        // Taken after runAs has returned. A batch shares this one timestamp, and each of its ids
        // gets both log entries.
        const qint64 committed = TimingLog::now();
        for (const QString& id : messageIds(body)) {
            timing.write("received", received, id);
            timing.write("commit", committed, id);
        }
    }
    return answer;
}

}  // namespace orvo::standin
