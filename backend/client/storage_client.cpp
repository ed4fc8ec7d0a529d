/*
 * Turns each storage operation into a Call value that one private method sends over the session's
 * network manager. The reply handler keeps a copy of the Call, so the same request can go out
 * again after a token renewal. Names pass through objectPath before they enter a URL, and a reply
 * with an HTTP status passes through decode, so success and failure reach the caller in one shape.
 * The session is held by reference and must outlive the client.
 */
#include "backend/client/storage_client.h"

#include "backend/client/backend_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <openssl/rand.h>

#include <stdexcept>

namespace orvo::backend {

// The body's own number overrides `error.status` only: an HTTP 400 whose body holds
// {"statusCode":"404"} ends with status 400, error.status 404 and isNotFound() true.
StorageResponse StorageResponse::decode(int status, const QByteArray& body, const QByteArray& contentType)
{
    StorageResponse response;
    response.status = status;
    response.contentType = contentType;
    if (status >= 200 && status < 300) {
        // A prefix test, so "application/json; charset=utf-8" passes too. JSON that doesn't parse
        // becomes an empty object; the raw bytes are kept either way.
        if (contentType.startsWith("application/json")) {
            const QJsonDocument document = QJsonDocument::fromJson(body);
            response.data = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        }
        response.bytes = body;
        return response;
    }
    BackendError error = BackendError::fromReply(status, body);
    const QJsonValue inner = QJsonDocument::fromJson(body).object().value(QStringLiteral("statusCode"));
    // Accepts the number as a JSON string or a JSON number. A missing or unreadable one converts
    // to 0, which leaves the status that fromReply chose.
    const int innerStatus = inner.isString() ? inner.toString().toInt() : inner.toInt();
    if (innerStatus > 0) error.status = innerStatus;
    response.error = error;
    return response;
}

StorageClient::StorageClient(BackendSession& session, QObject* parent) : QObject(parent), session_(session) {}

// Splitting before encoding keeps the slashes as separators: bucket "docs" with "/a//b c/" gives
// "docs/a/b%20c". An empty path gives the bucket alone, which remove and list rely on. Dots aren't
// escaped, so send has to look for "." and ".." itself.
QString StorageClient::objectPath(const QString& bucket, const QString& path)
{
    QStringList segments{QString::fromLatin1(QUrl::toPercentEncoding(bucket))};
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(QLatin1Char('/'));
}

QString StorageClient::unguessablePart()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // RAND_bytes reports success with 1. The buffer starts uninitialised, so after any other
    // result its contents must not become part of a path.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1)
        throw std::runtime_error("no secure random bytes for a storage path");
    return QString::fromLatin1(bytes.toHex());
}

QUrl StorageClient::publicUrl(const QString& bucket, const QString& path) const
{
    return QUrl(session_.config().url.toString() + QStringLiteral("/storage/v1/object/public/") + objectPath(bucket, path));
}

QUrl StorageClient::authenticatedUrl(const QString& bucket, const QString& path) const
{
    return QUrl(session_.config().url.toString() + QStringLiteral("/storage/v1/object/authenticated/") +
                objectPath(bucket, path));
}

void StorageClient::createSignedUrl(const QString& bucket, const QString& path, int expiresInSeconds, QObject* context,
                                    Done done)
{
    const QJsonObject body{{QStringLiteral("expiresIn"), expiresInSeconds}};
    send({"POST", QStringLiteral("object/sign/") + objectPath(bucket, path), QJsonDocument(body).toJson(QJsonDocument::Compact),
          {{"Content-Type", "application/json"}}, false},
         true, context, std::move(done));
}

// Takes a relative address with or without its leading slash: "object/sign/docs/a" and
// "/object/sign/docs/a" both become the base address plus "/storage/v1/object/sign/docs/a". An
// answer without the field gives an empty QUrl.
QUrl StorageClient::signedUrl(const StorageResponse& answer) const
{
    const QString relative = answer.data.toObject().value(QStringLiteral("signedURL")).toString();
    if (relative.isEmpty()) return {};
    return QUrl(session_.config().url.toString() + QStringLiteral("/storage/v1") +
                (relative.startsWith(QLatin1Char('/')) ? relative : QLatin1Char('/') + relative));
}

void StorageClient::upload(const QString& bucket, const QString& path, const QByteArray& bytes,
                           const FileOptions& options, QObject* context, Done done)
{
    Call call{"POST", QStringLiteral("object/") + objectPath(bucket, path), bytes,
              {{"Content-Type", options.contentType},
               {"Cache-Control", "max-age=" + options.cacheControl.toUtf8()},
               {"x-upsert", options.upsert ? "true" : "false"}},
              false};
    send(call, true, context, std::move(done));
}

void StorageClient::download(const QString& bucket, const QString& path, QObject* context, Done done)
{
    send({"GET", QStringLiteral("object/authenticated/") + objectPath(bucket, path), {}, {}, false}, true, context,
         std::move(done));
}

void StorageClient::downloadPublic(const QString& bucket, const QString& path, QObject* context, Done done)
{
    // No user token is sent, so there is nothing a refresh could mend.
    send({"GET", QStringLiteral("object/public/") + objectPath(bucket, path), {}, {}, true}, false, context,
         std::move(done));
}

void StorageClient::remove(const QString& bucket, const QStringList& paths, QObject* context, Done done)
{
    // The names travel as plain JSON strings and aren't percent-encoded; only the bucket goes into
    // the URL.
    const QJsonObject body{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}};
    send({"DELETE", QStringLiteral("object/") + objectPath(bucket, {}), QJsonDocument(body).toJson(QJsonDocument::Compact),
          {{"Content-Type", "application/json"}}, false},
         true, context, std::move(done));
}

void StorageClient::list(const QString& bucket, const QString& prefix, const ListOptions& options, QObject* context,
                         Done done)
{
    const QJsonObject body{
        {QStringLiteral("prefix"), prefix},
        {QStringLiteral("limit"), options.limit},
        {QStringLiteral("offset"), options.offset},
        {QStringLiteral("sortBy"), QJsonObject{{QStringLiteral("column"), options.sortColumn},
                                               {QStringLiteral("order"), options.descending ? QStringLiteral("desc")
                                                                                            : QStringLiteral("asc")}}},
        {QStringLiteral("search"), options.search}};
    send({"POST", QStringLiteral("object/list/") + objectPath(bucket, {}), QJsonDocument(body).toJson(QJsonDocument::Compact),
          {{"Content-Type", "application/json"}}, false},
         true, context, std::move(done));
}

// `mayRefresh` prevents a loop: both resends below pass false, so a request goes out at most
// twice.
void StorageClient::send(const Call& call, bool mayRefresh, QObject* context, Done done)
{
    // A URL would fold "." and ".." away and reach another object than the one named.
    const QStringList segments = call.path.split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral(".."))) {
        StorageResponse refused;
        BackendError error;
        error.status = 400;
        error.code = QStringLiteral("InvalidKey");
        error.message = QStringLiteral("Invalid key: ") + call.path;
        refused.error = error;
        const QPointer<QObject> guard(context ? context : this);
        // Answered from the event loop, so `done` runs after this call has returned, as it does
        // with a real reply.
        QTimer::singleShot(0, this, [guard, done, refused] {
            if (guard && done) done(refused);
        });
        return;
    }
    const BackendConfig& config = session_.config();
    QNetworkRequest request(QUrl(config.url.toString() + QStringLiteral("/storage/v1/") + call.path));
    request.setRawHeader("apikey", config.anonKey);
    // The reply handler compares this copy with the session's token at that later moment.
    const QByteArray token = session_.isSignedIn() ? session_.accessToken() : config.anonKey;
    if (!call.anonymous) request.setRawHeader("Authorization", "Bearer " + token);
    for (const auto& [name, value] : call.headers) request.setRawHeader(name, value);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = session_.network().sendCustomRequest(request, call.method, call.body);
    // Without a context the client itself is the guard, so a null guard in the handler means that
    // the asker is gone.
    const QPointer<QObject> guard(context ? context : this);
    connect(reply, &QNetworkReply::finished, this, [this, reply, call, mayRefresh, guard, done, token] {
        reply->deleteLater();
        if (!guard) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        StorageResponse response;
        // Status 0 means that no HTTP status arrived, as after a failed connection, so there is no
        // service answer to decode.
        if (status == 0) response.error = BackendError::transport(reply->errorString());
        else response = StorageResponse::decode(status, reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        const bool refusal = response.error && response.error->isAuthFailure();
        if (!refusal || !mayRefresh || !session_.isSignedIn()) {
            if (done) done(response);
            return;
        }
        // The session's token changed while this request was under way, so it was renewed
        // elsewhere; sending again with the new one spares a second refresh.
        if (session_.accessToken() != token) return send(call, false, guard, done);
        // If the refresh fails, the caller gets the storage service's refusal, not the refresh
        // error.
        session_.refresh(guard, [this, call, guard, done, response](const std::optional<BackendError>& error) {
            if (!error) return send(call, false, guard, done);
            if (done) done(response);
        });
    });
}

}  // namespace orvo::backend

#include "moc_storage_client.cpp"
