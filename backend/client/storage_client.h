// The hosted backend's file storage: raw upload (optionally replacing an
// object of the same path), download (signed-in or public), the public,
// authenticated and short-lived signed addresses of an object, removal and listing of a folder. Errors are
// classified by the status the storage service writes into its error body,
// which may differ from the HTTP status. A refused token is refreshed once
// (shared with every caller) and the request sent again. Lives on the
// session's thread; answers come there, later, and are dropped when their
// context object is gone.
#pragma once

#include "backend/client/backend_error.h"

#include <QByteArray>
#include <QJsonValue>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkRequest;

namespace orvo::backend {

class BackendSession;

struct StorageResponse {
    int status = 0;
    QByteArray bytes;  // a download's contents
    QJsonValue data;   // the service's JSON answer (upload key, removed objects, listing)
    QByteArray contentType;
    std::optional<BackendError> error;

    [[nodiscard]] bool ok() const { return !error.has_value(); }
    [[nodiscard]] bool isNotFound() const { return error && error->status == 404; }

    // Reads a finished reply; an error's status is the one inside the body when it names one.
    [[nodiscard]] static StorageResponse decode(int status, const QByteArray& body, const QByteArray& contentType);
};

class StorageClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const StorageResponse&)>;

    struct FileOptions {
        QString cacheControl = QStringLiteral("3600");
        QByteArray contentType = "application/octet-stream";
        bool upsert = false;
    };
    struct ListOptions {
        int limit = 100;
        int offset = 0;
        QString sortColumn = QStringLiteral("name");
        bool descending = false;
        QString search;
    };

    static constexpr int kTransferTimeoutMs = 120000;

    explicit StorageClient(BackendSession& session, QObject* parent = nullptr);

    void upload(const QString& bucket, const QString& path, const QByteArray& bytes, const FileOptions& options,
                QObject* context, Done done);
    void download(const QString& bucket, const QString& path, QObject* context, Done done);
    // Reads an object of a public bucket without a token.
    void downloadPublic(const QString& bucket, const QString& path, QObject* context, Done done);
    void remove(const QString& bucket, const QStringList& paths, QObject* context, Done done);
    // The objects and sub-folders directly under `prefix`.
    void list(const QString& bucket, const QString& prefix, const ListOptions& options, QObject* context, Done done);

    // A short-lived address of an object the signed-in user may read, readable
    // without a token until it expires; the answer's `data` holds {"signedURL"}.
    void createSignedUrl(const QString& bucket, const QString& path, int expiresInSeconds, QObject* context, Done done);
    // The full address of a `createSignedUrl` answer.
    [[nodiscard]] QUrl signedUrl(const StorageResponse& answer) const;

    // The address the service serves a public object at.
    [[nodiscard]] QUrl publicUrl(const QString& bucket, const QString& path) const;
    // The address of an object of a private bucket, read with a member's token.
    [[nodiscard]] QUrl authenticatedUrl(const QString& bucket, const QString& path) const;
    // "bucket/path" with each segment percent-encoded and outer slashes dropped.
    [[nodiscard]] static QString objectPath(const QString& bucket, const QString& path);
    // 32 hex digits of 128 random bits from the system's secure generator: the
    // part of an object's path nobody can guess from what else names it
    // (company, row ids, file name). Throws std::runtime_error without randomness.
    [[nodiscard]] static QString unguessablePart();

private:
    struct Call {
        QByteArray method;
        QString path;  // under /storage/v1/
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool anonymous = false;
    };

    void send(const Call& call, bool mayRefresh, QObject* context, Done done);

    BackendSession& session_;
};

}  // namespace orvo::backend
