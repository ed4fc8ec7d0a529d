/*
 * Serves storage requests in two stages: handle() settles who is asking, cuts the path into bucket
 * and object name and refuses malformed names, then passes on to one method per operation.
 * Uploads, signing, listing, removal and bucket work run their SQL through context_.runAs under
 * the caller's identity, with a commit flag the callback sets; public and signed downloads query
 * context_.db directly. An object spans two tables: storage.objects holds its name and metadata,
 * storage.object_data its bytes under the object's id. Signing links two requests: sign() issues a
 * token whose url claim readSigned() compares later.
 */
#include "tools/backend-standin/storage_handler.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

namespace orvo::standin {

namespace {
// The real status travels as text in statusCode while the HTTP status stays 400: a duplicate
// upload is HTTP 400 with "statusCode": "409" in the body. Code that looks only at the HTTP status
// can't tell these errors apart.
HttpResponse storageError(const QString& status, const QString& error, const QString& message)
{
    return HttpResponse::json(400, jsonBytes({{QStringLiteral("statusCode"), status},
                                              {QStringLiteral("error"), error},
                                              {QStringLiteral("message"), message}}));
}

// Turns a failed statement into a storage error by its SQLSTATE. The callbacks below rely on it
// instead of checking beforehand, for instance for an object that already exists.
HttpResponse fromSql(const PgError& error)
{
    // 23505 is a unique violation: a plain INSERT of a bucket and name already stored ends here,
    // while an upsert avoids it with ON CONFLICT.
    if (error.code == QLatin1String("23505"))
        return storageError(QStringLiteral("409"), QStringLiteral("Duplicate"), QStringLiteral("The resource already exists"));
    // 42501 is insufficient privilege, which PostgreSQL also raises when a row security policy
    // refuses a new row.
    if (error.code == QLatin1String("42501"))
        return storageError(QStringLiteral("403"), QStringLiteral("Unauthorized"), error.message);
    return storageError(QStringLiteral("500"), QStringLiteral("internal"), error.message);
}

// One answer for an object that doesn't exist and for one the policies hide: both give zero rows,
// so the caller can't tell which it was.
HttpResponse notFound()
{
    return storageError(QStringLiteral("404"), QStringLiteral("not_found"), QStringLiteral("Object not found"));
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" over `total` bytes; false when unsatisfiable.
bool parseRange(const QByteArray& header, qint64 total, qint64& first, qint64& last)
{
    // Several ranges in one header ("bytes=0-1,5-6") are refused as a whole, and download() then
    // answers 416 as it does for a range past the end.
    if (!header.startsWith("bytes=") || header.contains(',')) return false;
    const QByteArray spec = header.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0) return false;
    bool okA = true;
    bool okB = true;
    // Suffix form, the last n bytes. Over 1000 bytes "bytes=-200" gives 800 to 999, and
    // "bytes=-5000" is raised to 0 to 999. A suffix of zero is refused.
    if (dash == 0) {
        const qint64 suffix = spec.mid(1).toLongLong(&okB);
        if (!okB || suffix <= 0) return false;
        first = qMax<qint64>(0, total - suffix);
        last = total - 1;
    } else {
        first = spec.left(dash).toLongLong(&okA);
        // An open end means up to the last byte. Both ends are inclusive, so over 1000 bytes
        // "bytes=900-" gives 900 to 999, and "bytes=900-2000" is cut to the same.
        last = dash + 1 < spec.size() ? spec.mid(dash + 1).toLongLong(&okB) : total - 1;
        if (!okA || !okB || first < 0 || last < first) return false;
        last = qMin(last, total - 1);
    }
    // Also refuses each range over an empty object: with a total of 0, "bytes=-5" gives first 0,
    // which isn't below 0.
    return first < total;
}
}  // namespace

// Walks the body from delimiter to delimiter, keeping the file part and the cache-control field
// and skipping other named fields. A body whose last part isn't followed by a delimiter is
// malformed, and so is one without a file part.
std::optional<MultipartFile> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) return std::nullopt;
    // Parameters after the boundary are cut off and surrounding quotes dropped, so boundary="abc";
    // charset=utf-8 yields abc.
    QByteArray boundary = contentType.mid(at + 9).split(';').first().trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2) boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty() || boundary.size() > 200) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    MultipartFile file;
    bool haveFile = false;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the closing one, and what follows it is
        // ignored.
        if (body.mid(pos, 2) == "--") break;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, not to the content, so it is
        // part of the search and stays out of the stored bytes.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (headEnd < 0 || next < 0 || next < headEnd) return std::nullopt;
        const QByteArray head = body.mid(pos, headEnd - pos);
        const QByteArray content = body.mid(headEnd + 4, next - headEnd - 4);
        QByteArray partType;
        bool isFile = false;
        QByteArray fieldName;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray lower = line.trimmed().toLower();
            // Names are matched on the lowered copy, but the type is taken from the line as sent,
            // so its letter case survives. The 13 is the length of "content-type:".
            if (lower.startsWith("content-type:")) partType = line.trimmed().mid(13).trimmed();
            if (lower.startsWith("content-disposition:")) {
                isFile = lower.contains("filename=");
                // The leading space keeps this from matching inside filename="...", which also
                // ends in name=". The field name comes out in lower case, hence the comparison
                // with "cachecontrol" below.
                const qsizetype nameAt = lower.indexOf(" name=\"");
                if (nameAt >= 0) fieldName = lower.mid(nameAt + 7).split('"').first();
            }
        }
        // A part is the file when it has a filename, or when it has no field name and no file was
        // found yet. If several parts have a filename, the last one wins.
        if (fieldName == "cachecontrol") file.cacheControl = content;
        else if (isFile || (!haveFile && fieldName.isEmpty())) {
            file.bytes = content;
            file.contentType = partType;
            haveFile = true;
        }
        // Steps over the line break only, so pos stands on the next delimiter, which the top of
        // the loop then skips.
        pos = next + 2;
    }
    if (!haveFile) return std::nullopt;
    return file;
}

// Routes by path prefix and then by method. The order matters: list must be recognised before the
// general object routes, which would otherwise read "list" as a bucket name.
HttpResponse StorageHandler::handle(const HttpRequest& request, const QString& path)
{
    const bool publicRead = path.startsWith(QLatin1String("object/public/"));
    // A signed address is its own credential: read without a key, as the service does.
    const bool signedRead = path.startsWith(QLatin1String("object/sign/")) && request.method == "GET";
    Identity identity;
    if (!publicRead && !signedRead) {
        const auto who = context_.identify(request);
        if (const auto* refused = std::get_if<HttpResponse>(&who)) {
            // The refusal from identify() carries its text under "message" or "msg"; it is
            // rewrapped so that storage clients meet one error shape, with the original status
            // kept in statusCode.
            const QJsonObject body = QJsonDocument::fromJson(refused->body).object();
            return storageError(QString::number(refused->status), QStringLiteral("Unauthorized"),
                                body.value(body.contains(QStringLiteral("message")) ? QStringLiteral("message")
                                                                                    : QStringLiteral("msg")).toString());
        }
        identity = std::get<Identity>(who);
    }
    if (path.startsWith(QLatin1String("bucket"))) return buckets(request, identity, path.mid(6));
    if (path.startsWith(QLatin1String("object/list/"))) return list(request, identity, path.mid(12));
    // A path outside "object/" leaves rest empty and gets the same 404 as a bare "object/".
    QString rest = path.startsWith(QLatin1String("object/")) ? path.mid(7) : QString();
    if (rest.isEmpty()) return storageError(QStringLiteral("404"), QStringLiteral("not_found"), QStringLiteral("Route not found"));
    const bool signRoute = rest.startsWith(QLatin1String("sign/"));
    if (publicRead) rest = rest.mid(7);
    else if (signRoute) rest = rest.mid(5);
    else if (rest.startsWith(QLatin1String("authenticated/"))) rest = rest.mid(14);
    // The bucket is the text before the first slash and the name is all the rest:
    // "photos/2024/a.png" gives bucket photos and name 2024/a.png. Since a bucket thus holds no
    // slash, bucket and name joined by one split in a single way, which the url claim in sign()
    // relies on.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString bucket = slash < 0 ? rest : rest.left(slash);
    const QString name = slash < 0 ? QString() : rest.mid(slash + 1);
    // A control character (a NUL above all) would be stored cut or shown apart from the name answered.
    const auto hasControl = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    };
    if (hasControl(bucket) || hasControl(name))
        return storageError(QStringLiteral("400"), QStringLiteral("InvalidKey"), QStringLiteral("Invalid key: control character"));
    // Only a whole segment of two dots is refused: "a/../b" fails while "a..b" passes.
    if (name.contains(QLatin1String("//")) || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return storageError(QStringLiteral("400"), QStringLiteral("InvalidKey"), QStringLiteral("Invalid key: ") + name);
    // Removal names its objects in the body, not in the path, so it must be caught before the
    // empty name is answered with 404. A DELETE that does carry a name falls through to 405.
    if (request.method == "DELETE" && name.isEmpty()) return remove(request, identity, bucket);
    if (name.isEmpty()) return notFound();
    if (signRoute) {
        if (signedRead) return readSigned(request, bucket, name);
        if (request.method == "POST") return sign(request, identity, bucket, name);
        return storageError(QStringLiteral("405"), QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
    }
    if (request.method == "GET" || request.method == "HEAD")
        return download(request, identity, bucket, name, publicRead ? Read::publicBucket : Read::asCaller);
    if (request.method == "POST" || request.method == "PUT") {
        // PUT replaces an existing object without asking and also creates a missing one; POST does
        // so only with x-upsert set to exactly "true".
        const bool upsert = request.method == "PUT" || request.header("x-upsert") == "true";
        return upload(request, identity, bucket, name, upsert);
    }
    return storageError(QStringLiteral("405"), QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
}

// Stores one object as two rows written in one runAs callback. A raw body is taken as it is; for a
// multipart body the file part supplies the bytes and the type, and its cache-control field
// overrides the request header.
HttpResponse StorageHandler::upload(const HttpRequest& request, const Identity& identity, const QString& bucket,
                                    const QString& name, bool upsert)
{
    QByteArray bytes = request.body;
    QByteArray mime = request.header("content-type");
    QByteArray cacheControl = request.header("cache-control");
    if (mime.startsWith("multipart/form-data")) {
        const auto file = parseMultipart(mime, request.body);
        if (!file) return storageError(QStringLiteral("400"), QStringLiteral("invalid_request"), QStringLiteral("Malformed multipart body"));
        bytes = file->bytes;
        mime = file->contentType;
        // The form field holds bare seconds: 3600 becomes "max-age=3600".
        if (!file->cacheControl.isEmpty()) cacheControl = "max-age=" + file->cacheControl;
    }
    if (mime.isEmpty()) mime = "application/octet-stream";
    return context_.runAs(identity, [&](PgLink& db, bool& commit) {
        // Stays false until both rows are written, so each early return below leaves without
        // asking for a commit and no object row is kept without its bytes.
        commit = false;
        const PgResult found = db.exec("SELECT file_size_limit FROM storage.buckets WHERE id = $1", {bucket.toUtf8()});
        if (!found.ok()) return fromSql(*found.error);
        if (found.rows() == 0) return storageError(QStringLiteral("404"), QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
        // A null limit means the bucket has none. An object of exactly the limit passes.
        if (!found.isNull(0, 0) && bytes.size() > found.value(0, 0).toLongLong())
            return storageError(QStringLiteral("413"), QStringLiteral("Payload too large"),
                                QStringLiteral("The object exceeded the maximum allowed size"));
        const QJsonObject metadata{{QStringLiteral("eTag"), QString::fromLatin1('"' + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + '"')},
                                   {QStringLiteral("size"), bytes.size()},
                                   {QStringLiteral("mimetype"), QString::fromUtf8(mime)},
                                   {QStringLiteral("cacheControl"), QString::fromUtf8(cacheControl.isEmpty() ? "max-age=3600" : cacheControl)},
                                   {QStringLiteral("contentLength"), bytes.size()},
                                   {QStringLiteral("httpStatusCode"), 200}};
        QByteArray sql = "INSERT INTO storage.objects (bucket_id, name, owner, metadata) VALUES ($1, $2, auth.uid(), $3::jsonb)";
        // An upsert keeps the existing row with its id and owner, renewing metadata and
        // updated_at. RETURNING therefore gives the old id, and the second statement overwrites
        // the bytes stored under it.
        if (upsert) sql += " ON CONFLICT (bucket_id, name) DO UPDATE SET metadata = EXCLUDED.metadata, updated_at = now()";
        sql += " RETURNING id";
        const PgResult object = db.exec(sql, {bucket.toUtf8(), name.toUtf8(), jsonBytes(metadata)});
        if (!object.ok()) return fromSql(*object.error);
        const PgResult data = db.exec("INSERT INTO storage.object_data (object_id, bytes) VALUES ($1::uuid, $2::bytea)"
                                      " ON CONFLICT (object_id) DO UPDATE SET bytes = EXCLUDED.bytes",
                                      {object.value(0, 0), "\\x" + bytes.toHex()});
        if (!data.ok()) return fromSql(*data.error);
        commit = true;
        return HttpResponse::json(200, jsonBytes({{QStringLiteral("Key"), bucket + QLatin1Char('/') + name},
                                                  {QStringLiteral("Id"), object.text(0, 0)}}));
    });
}

// Looks the object up as the caller, then issues a token bound to that bucket and name.
HttpResponse StorageHandler::sign(const HttpRequest& request, const Identity& identity, const QString& bucket,
                                  const QString& name)
{
    const QJsonValue expires = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("expiresIn"));
    // toInteger() gives 0 for a number that isn't whole, so 1.5 is refused along with 0 and
    // negative values.
    if (!expires.isDouble() || expires.toInteger() <= 0)
        return storageError(QStringLiteral("400"), QStringLiteral("invalid_request"), QStringLiteral("expiresIn must be a positive number"));
    // Only a caller who may read the object under the policies gets an address for it.
    return context_.runAs(identity, [&](PgLink& db, bool& commit) {
        commit = false;
        const PgResult found = db.exec("SELECT 1 FROM storage.objects WHERE bucket_id = $1 AND name = $2",
                                       {bucket.toUtf8(), name.toUtf8()});
        if (!found.ok()) return fromSql(*found.error);
        if (found.rows() == 0) return notFound();
        const qint64 now = StandinContext::now();
        // The claim holds the name unencoded, because readSigned() compares it with the plain
        // bucket and name. Only the address is percent-encoded, with its slashes kept: "a b/c.png"
        // becomes "a%20b/c.png".
        const QByteArray token = context_.jwt.sign({{QStringLiteral("url"), bucket + QLatin1Char('/') + name},
                                                    {QStringLiteral("iat"), now},
                                                    {QStringLiteral("exp"), now + expires.toInteger()}});
        const QString address = QStringLiteral("/object/sign/") + bucket + QLatin1Char('/') +
                                QString::fromLatin1(QUrl::toPercentEncoding(name, "/")) + QStringLiteral("?token=") +
                                QString::fromLatin1(token);
        return HttpResponse::json(200, jsonBytes({{QStringLiteral("signedURL"), address}}));
    });
}

// Checks signature and expiry first and the named object second; only then is the object read,
// without a caller's identity.
HttpResponse StorageHandler::readSigned(const HttpRequest& request, const QString& bucket, const QString& name)
{
    const auto verified = context_.jwt.verify(request.queryValue(QStringLiteral("token")).toUtf8(), StandinContext::now());
    if (!verified.claims)
        return storageError(QStringLiteral("400"), QStringLiteral("InvalidJWT"),
                            verified.failure == Jwt::Failure::Expired ? QStringLiteral("jwt expired")
                                                                      : QStringLiteral("invalid signature"));
    // The token names one object; an access token (no url) or another object's address reads nothing.
    if (verified.claims->value(QStringLiteral("url")).toString() != bucket + QLatin1Char('/') + name)
        return storageError(QStringLiteral("400"), QStringLiteral("InvalidSignature"),
                            QStringLiteral("The url do not match the signature"));
    return download(request, Identity{}, bucket, name, Read::signedAddress);
}

// Finds type and bytes in one of three ways, then builds the answer the same way for all. The join
// makes an object row without a data row count as missing.
HttpResponse StorageHandler::download(const HttpRequest& request, const Identity& identity, const QString& bucket,
                                      const QString& name, Read read)
{
    PgResult found;
    const QByteArray sql = "SELECT o.metadata ->> 'mimetype', d.bytes FROM storage.objects o"
                           " JOIN storage.object_data d ON d.object_id = o.id WHERE o.bucket_id = $1 AND o.name = $2";
    if (read == Read::publicBucket) {
        // Public buckets are read without policies; a private bucket answers as if the object were missing.
        found = context_.db->exec(sql + " AND EXISTS (SELECT 1 FROM storage.buckets b WHERE b.id = o.bucket_id AND b.public)",
                                  {bucket.toUtf8(), name.toUtf8()});
        if (!found.ok()) return fromSql(*found.error);
    } else if (read == Read::signedAddress) {
        // No policies are asked here: sign() did so when it issued the token. The object is still
        // looked up afresh, so an address outliving its object gets a 404.
        found = context_.db->exec(sql, {bucket.toUtf8(), name.toUtf8()});
        if (!found.ok()) return fromSql(*found.error);
    } else {
        // The rows leave the callback through found, and the response it returns is a mere filler.
        // An SQL failure therefore has to be carried out in failed, or it would look like a
        // missing object.
        HttpResponse failed;
        bool failedSet = false;
        (void)context_.runAs(identity, [&](PgLink& db, bool& commit) {
            found = db.exec(sql, {bucket.toUtf8(), name.toUtf8()});
            if (!found.ok()) {
                failed = fromSql(*found.error);
                failedSet = true;
                commit = false;
            }
            return HttpResponse{};
        });
        if (failedSet) return failed;
    }
    if (found.rows() == 0) return notFound();
    const QByteArray hex = found.value(0, 1);
    // Drops the "\x" in front of the hex text before decoding.
    const QByteArray bytes = QByteArray::fromHex(hex.mid(2));
    HttpResponse response;
    response.addHeader({"Content-Type", found.value(0, 0).isEmpty() ? "application/octet-stream" : found.value(0, 0)});
    response.addHeader({"Accept-Ranges", "bytes"});
    const QByteArray range = request.header("range");
    if (!range.isEmpty()) {
        qint64 first = 0;
        qint64 last = 0;
        if (!parseRange(range, bytes.size(), first, last)) {
            response.status = 416;
            response.addHeader({"Content-Range", "bytes */" + QByteArray::number(bytes.size())});
            return response;
        }
        response.status = 206;
        response.addHeader({"Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                                                      '/' + QByteArray::number(bytes.size())});
        // The last position is inclusive, hence the + 1: "bytes=0-99" of 1000 bytes returns 100
        // bytes and "bytes 0-99/1000".
        response.body = bytes.mid(first, last - first + 1);
    } else {
        response.body = bytes;
    }
    // Cleared last, so HEAD gets the status and headers set above for the same GET, a 206
    // included.
    if (request.method == "HEAD") response.body.clear();
    return response;
}

// Deletes the listed objects of one bucket and answers with the rows that went. Despite the key's
// name, the prefixes are compared as whole names: "a" doesn't remove "a/b.png".
HttpResponse StorageHandler::remove(const HttpRequest& request, const Identity& identity, const QString& bucket)
{
    const QJsonArray prefixes = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("prefixes")).toArray();
    for (const QJsonValue& prefix : prefixes)
        if (!prefix.isString()) return storageError(QStringLiteral("400"), QStringLiteral("invalid_request"), QStringLiteral("prefixes must be texts"));
    return context_.runAs(identity, [&](PgLink& db, bool& commit) {
        // All names travel as one JSON parameter that the statement unpacks. A name that matches
        // no row is simply absent from the answer, and an empty or missing list removes nothing
        // and yields "[]".
        const PgResult removed = db.exec(
            "WITH d AS (DELETE FROM storage.objects WHERE bucket_id = $1 AND name IN (SELECT json_array_elements_text($2::json))"
            " RETURNING *) SELECT coalesce(json_agg(json_build_object('bucket_id', bucket_id, 'name', name, 'id', id,"
            " 'owner', owner, 'metadata', metadata, 'created_at', created_at, 'updated_at', updated_at,"
            " 'last_accessed_at', last_accessed_at)), '[]')::text FROM d",
            {bucket.toUtf8(), QJsonDocument(prefixes).toJson(QJsonDocument::Compact)});
        if (!removed.ok()) {
            commit = false;
            return fromSql(*removed.error);
        }
        return HttpResponse::json(200, removed.value(0, 0));
    });
}

// Lists one folder level: objects directly under the prefix, and each deeper folder once, as an
// entry with a null id.
HttpResponse StorageHandler::list(const HttpRequest& request, const Identity& identity, const QString& bucket)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QString prefix = body.value(QStringLiteral("prefix")).toString();
    // The added slash keeps prefix "a" from also matching "ab/c.png". An empty prefix lists the
    // top of the bucket.
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
    const qint64 limit = qBound<qint64>(0, body.value(QStringLiteral("limit")).toInteger(100), qint64(1000));
    const qint64 offset = qMax<qint64>(0, body.value(QStringLiteral("offset")).toInteger(0));
    const QJsonObject sortBy = body.value(QStringLiteral("sortBy")).toObject();
    static const QStringList sortable = {QStringLiteral("name"), QStringLiteral("created_at"),
                                         QStringLiteral("updated_at"), QStringLiteral("last_accessed_at")};
    QString column = sortBy.value(QStringLiteral("column")).toString(QStringLiteral("name"));
    // A column name can't be a bound parameter and goes into the SQL text, so anything outside the
    // fixed list falls back to name.
    if (!sortable.contains(column)) column = QStringLiteral("name");
    const bool descending = sortBy.value(QStringLiteral("order")).toString().toLower() == QLatin1String("desc");
    const QString search = body.value(QStringLiteral("search")).toString();
    // With prefix "photos/", the objects photos/a.png, photos/2024/b.png and photos/2024/c.png
    // give a.png and one entry 2024. The inner ORDER BY picks the page, the outer one orders the
    // array. Folders have null times, so sorting by a time puts them last ascending and first
    // descending. The search is a case-blind substring match on the entry name, without wildcards.
    const QByteArray sql = QStringLiteral(
        "WITH o AS (SELECT substr(name, length($2) + 1) AS rest, * FROM storage.objects"
        "  WHERE bucket_id = $1 AND left(name, length($2)) = $2),"
        " e AS (SELECT split_part(rest, '/', 1) AS name, NULL::uuid AS id, NULL::timestamptz AS updated_at,"
        "  NULL::timestamptz AS created_at, NULL::timestamptz AS last_accessed_at, NULL::jsonb AS metadata"
        "  FROM o WHERE position('/' in rest) > 0 GROUP BY 1"
        "  UNION ALL SELECT rest, id, updated_at, created_at, last_accessed_at, metadata FROM o WHERE position('/' in rest) = 0)"
        " SELECT coalesce(json_agg(e ORDER BY %1 %2), '[]')::text FROM"
        " (SELECT * FROM e WHERE strpos(lower(name), lower($3)) > 0 ORDER BY %1 %2 LIMIT $4 OFFSET $5) e")
                                .arg(quoteIdent(column), descending ? QStringLiteral("DESC") : QStringLiteral("ASC"))
                                .toUtf8();
    return context_.runAs(identity, [&](PgLink& db, bool& commit) {
        const PgResult listed = db.exec(sql, {bucket.toUtf8(), prefix.toUtf8(), search.toUtf8(),
                                              QByteArray::number(limit), QByteArray::number(offset)});
        if (!listed.ok()) {
            commit = false;
            return fromSql(*listed.error);
        }
        return HttpResponse::json(200, listed.value(0, 0));
    });
}

// Lists all buckets, reads one by id or creates one; other methods get 405. Each statement builds
// its JSON in the database, so the first value is the response body.
HttpResponse StorageHandler::buckets(const HttpRequest& request, const Identity& identity, const QString& rest)
{
    const QString id = rest.startsWith(QLatin1Char('/')) ? rest.mid(1) : QString();
    return context_.runAs(identity, [&](PgLink& db, bool& commit) {
        PgResult result;
        const QByteArray fields = "json_build_object('id', id, 'name', name, 'owner', owner, 'public', public,"
                                  " 'file_size_limit', file_size_limit, 'allowed_mime_types', allowed_mime_types,"
                                  " 'created_at', created_at, 'updated_at', updated_at)";
        if (request.method == "GET" && id.isEmpty()) {
            result = db.exec("SELECT coalesce(json_agg(" + fields + " ORDER BY name), '[]')::text FROM storage.buckets");
        } else if (request.method == "GET") {
            result = db.exec("SELECT " + fields + "::text FROM storage.buckets WHERE id = $1", {id.toUtf8()});
        } else if (request.method == "POST" && id.isEmpty()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // The id wins over the name when both are given, and the statement stores the chosen
            // text in both columns.
            const QString name = body.value(QStringLiteral("id")).toString(body.value(QStringLiteral("name")).toString());
            const QJsonValue limit = body.value(QStringLiteral("file_size_limit"));
            result = db.exec("INSERT INTO storage.buckets (id, name, public, file_size_limit) VALUES ($1, $1, $2::boolean, $3::bigint)"
                             " RETURNING json_build_object('name', id)::text",
                             {name.toUtf8(), body.value(QStringLiteral("public")).toBool() ? "true" : "false",
                              limit.isDouble() ? std::optional<QByteArray>(QByteArray::number(limit.toInteger())) : std::nullopt});
        } else {
            commit = false;
            return storageError(QStringLiteral("405"), QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
        }
        if (!result.ok()) {
            commit = false;
            return fromSql(*result.error);
        }
        // The list query gives a row even without buckets ("[]"), so an empty result there can't
        // be mistaken for a missing id.
        if (result.rows() == 0) return storageError(QStringLiteral("404"), QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
        return HttpResponse::json(200, result.value(0, 0));
    });
}

}  // namespace orvo::standin
