#include "chat/avatars/avatar_cache_service.h"

#include "chat/services/media_path_resolver.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

namespace orvo::chat {

namespace {

QJsonObject readObject(const char* key)
{
    return QJsonDocument::fromJson(QSettings().value(QLatin1String(key)).toString().toUtf8()).object();
}

void writeObject(const char* key, const QJsonObject& value)
{
    QSettings().setValue(QLatin1String(key), QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

QFuture<std::optional<QString>> ready(std::optional<QString> value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// Empty when the body is a picture of sane size and is now the user's file.
QString checkAndStore(const QByteArray& body, const QString& path, int maxSide)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!reader.canRead()) return QStringLiteral("not an image");
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        return QStringLiteral("image of %1x%2 pixels").arg(size.width()).arg(size.height());
    if (reader.read().isNull()) return QStringLiteral("image does not decode: ") + reader.errorString();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
    return {};
}

}  // namespace

struct AvatarCacheService::Download {
    QString userId;
    QUrl url;
    QString path;
    QByteArray body;
    QPointer<QNetworkReply> reply;
    QString failure;  // set when we stopped it
    QPromise<std::optional<QString>> promise;
    bool settled = false;
};

AvatarCacheService::AvatarCacheService(QString folder, AvatarLimits limits, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), limits_(limits), network_(new QNetworkAccessManager(this))
{
}

AvatarCacheService::~AvatarCacheService()
{
    // Waiters get none rather than hanging on a promise nobody keeps.
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) reply->abort();
}

QString AvatarCacheService::fileNameFor(const QString& userId)
{
    QString safe = userId;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (!kept) c = QLatin1Char('_');
    }
    return QStringLiteral("avatar_") + safe + QStringLiteral(".jpg");
}

QString AvatarCacheService::folder()
{
    if (folder_.isEmpty()) {
        try {
            folder_ = MediaPathResolver::documentsPath() + QStringLiteral("/avatar_cache");
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Failed to initialize avatar cache: ") + QString::fromUtf8(error.what()));
            return {};
        }
    }
    if (!QFileInfo(folder_).isDir()) {
        if (!QDir().mkpath(folder_)) {
            Logger::error(QStringLiteral("Failed to initialize avatar cache: cannot create ") + folder_);
            return {};
        }
        Logger::info(QStringLiteral("Created avatar cache directory: ") + folder_);
    }
    QSettings().setValue(QLatin1String(kFolderKey), folder_);
    return folder_;
}

std::optional<QString> AvatarCacheService::getCachedAvatarPath(const QString& userId)
{
    const QString dir = folder();
    if (dir.isEmpty() || userId.isEmpty()) return std::nullopt;
    const QString path = dir + QLatin1Char('/') + fileNameFor(userId);
    return QFileInfo(path).isFile() ? std::optional(path) : std::nullopt;
}

std::optional<QString> AvatarCacheService::recordedUrl(const QString& userId) const
{
    const QJsonValue url = readObject(kUrlsKey).value(userId);
    return url.isString() ? std::optional(url.toString()) : std::nullopt;
}

bool AvatarCacheService::needsUpdate(const QString& userId, const QString& url)
{
    if (recordedUrl(userId) != url) {
        Logger::info(QStringLiteral("Avatar URL changed for %1, needs update").arg(userId));
        return true;
    }
    if (getCachedAvatarPath(userId)) return false;
    Logger::info(QStringLiteral("No cached file for %1, needs download").arg(userId));
    return true;
}

QFuture<std::optional<QString>> AvatarCacheService::cacheAvatar(const QString& url, const QString& userId, bool force)
{
    if (const auto running = inFlight_.constFind(userId); running != inFlight_.cend()) {
        Logger::info(QStringLiteral("Download already in progress for user: %1, waiting...").arg(userId));
        return *running;
    }
    const std::optional<QString> cached = getCachedAvatarPath(userId);
    if (cached && !force && recordedUrl(userId) == url) {
        Logger::debug(QStringLiteral("Avatar already cached for user: ") + userId);
        return ready(cached);
    }
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The URL is what the user wrote in the profile: only a web address is fetched.
        Logger::warning(QStringLiteral("Avatar URL refused for %1: not an http(s) address").arg(userId));
        return ready(std::nullopt);
    }
    const QString dir = folder();
    if (dir.isEmpty()) return ready(std::nullopt);
    auto download = std::make_shared<Download>();
    download->userId = userId;
    download->url = address;
    download->path = dir + QLatin1Char('/') + fileNameFor(userId);
    download->promise.start();
    QFuture<std::optional<QString>> future = download->promise.future();
    inFlight_.insert(userId, future);
    Logger::info(QStringLiteral("Downloading avatar for caching: ") + userId);
    startDownload(download);
    return future;
}

void AvatarCacheService::startDownload(const std::shared_ptr<Download>& download)
{
    QNetworkRequest request(download->url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply* reply = network_->get(request);
    download->reply = reply;
    const auto stop = [download](const QString& why) {
        if (!download->reply || !download->failure.isEmpty()) return;
        download->failure = why;
        download->reply->abort();
    };
    // A stuck server holds nobody longer than the time-out.
    QTimer::singleShot(limits_.timeoutMs, reply, [stop, this] { stop(QStringLiteral("timed out after %1 ms").arg(limits_.timeoutMs)); });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.maxBytes)
            stop(QStringLiteral("body of %1 bytes").arg(length.toLongLong()));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [this, reply, download, stop] {
        download->body += reply->readAll();
        if (download->body.size() > limits_.maxBytes) {
            download->body.clear();
            stop(QStringLiteral("body over %1 bytes").arg(limits_.maxBytes));
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, download] {
        reply->deleteLater();
        if (!download->failure.isEmpty()) return finishDownload(download, download->failure);
        if (reply->error() != QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())
            return finishDownload(download, reply->errorString());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) return finishDownload(download, QStringLiteral("Failed to download avatar: %1").arg(status));
        download->body += reply->readAll();
        const QByteArray body = std::exchange(download->body, {});
        whenDone(QtConcurrent::run(&checkAndStore, body, download->path, limits_.maxSide), this,
                 [this, download](QFuture<QString> checked) { finishDownload(download, checked.result()); });
    });
}

void AvatarCacheService::finishDownload(const std::shared_ptr<Download>& download, const QString& failure)
{
    if (download->settled) return;
    download->settled = true;
    inFlight_.remove(download->userId);
    std::optional<QString> result;
    if (failure.isEmpty()) {
        storeMetadata(download->userId, download->url.toString());
        Logger::info(QStringLiteral("Avatar cached locally: ") + download->path);
        result = download->path;
    } else {
        // The old picture, if any, and its record stay; the next request tries again.
        Logger::error(QStringLiteral("Failed to cache avatar for %1: %2").arg(download->userId, failure));
    }
    download->promise.addResult(result);
    download->promise.finish();
    if (result) emit avatarStored(download->userId, *result);
}

void AvatarCacheService::storeMetadata(const QString& userId, const QString& url)
{
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    QJsonObject metadata = readObject(kMetadataKey);
    metadata.insert(userId, QJsonObject{{QStringLiteral("avatar_url"), url},
                                        {QStringLiteral("cached_at"), now},
                                        {QStringLiteral("last_checked"), now}});
    writeObject(kMetadataKey, metadata);
    QJsonObject urls = readObject(kUrlsKey);
    urls.insert(userId, url);
    writeObject(kUrlsKey, urls);
}

void AvatarCacheService::removeCachedAvatar(const QString& userId)
{
    if (const std::optional<QString> path = getCachedAvatarPath(userId)) {
        if (QFile::remove(*path))
            Logger::info(QStringLiteral("Removed cached avatar for ") + userId);
        else
            Logger::warning(QStringLiteral("Failed to remove cached avatar for %1: %2").arg(userId, *path));
    }
    QJsonObject urls = readObject(kUrlsKey);
    if (urls.contains(userId)) {
        urls.remove(userId);
        writeObject(kUrlsKey, urls);
    }
}

QFuture<void> AvatarCacheService::batchCacheAvatars(const QList<QPair<QString, QString>>& userUrls)
{
    Logger::info(QStringLiteral("Batch caching %1 avatars...").arg(userUrls.size()));
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    batchStep(std::make_shared<QList<QPair<QString, QString>>>(userUrls), done);
    return future;
}

void AvatarCacheService::batchStep(std::shared_ptr<QList<QPair<QString, QString>>> left,
                                   std::shared_ptr<QPromise<void>> done)
{
    while (!left->isEmpty() && !needsUpdate(left->first().first, left->first().second)) left->removeFirst();
    if (left->isEmpty()) {
        Logger::info(QStringLiteral("Batch avatar caching completed"));
        return done->finish();
    }
    const auto [user, url] = left->takeFirst();
    whenDone(cacheAvatar(url, user), this, [this, left, done](QFuture<std::optional<QString>>) {
        QTimer::singleShot(limits_.batchPauseMs, this, [this, left, done] { batchStep(left, done); });
    });
}

}  // namespace orvo::chat

#include "moc_avatar_cache_service.cpp"
