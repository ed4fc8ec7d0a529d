/*
 * Keeps one picture file per user id and, in QSettings, the URL it came from, so a picture is
 * fetched again only when its URL changes, its file is gone or the caller forces it. cacheAvatar
 * answers from disk or from a remembered failure where it can; otherwise startDownload sends the
 * fetch, check and write to a worker and finishDownload records the outcome and completes the
 * future. Between these steps an empty failure string means success. inFlight_ and failedUrls_ are
 * used without a lock, so calls on the service must stay on one thread.
 */
#include "chat/avatars/avatar_cache_service.h"

#include "base/workers/worker_pool.h"
#include "chat/link_preview/page_fetcher.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <QtConcurrent>

namespace orvo::chat {

namespace {

QJsonObject readObject(const char* key)
{
    // A missing or unparsable setting gives an empty object, so callers treat a first run and a
    // damaged value alike: nothing is recorded.
    return QJsonDocument::fromJson(QSettings().value(QLatin1String(key)).toString().toUtf8()).object();
}

void writeObject(const char* key, const QJsonObject& value)
{
    QSettings().setValue(QLatin1String(key), QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

// An answer known at once still travels as a finished future, so callers handle cached, refused
// and downloaded pictures the same way.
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
    // The bytes decide the format, not a name or the declared content type.
    reader.setDecideFormatFromContent(true);
    // The size is asked for before any decoding, so a small body that declares huge dimensions is
    // turned away before its pixels take memory.
    const QSize size = reader.size();
    if (!reader.canRead()) return QStringLiteral("not an image");
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        return QStringLiteral("image of %1x%2 pixels").arg(size.width()).arg(size.height());
    // A full decode catches a body that has a good header but broken data. The decoded image is
    // dropped; the file receives the original bytes.
    if (reader.read().isNull()) return QStringLiteral("image does not decode: ") + reader.errorString();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the user's earlier picture in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        return QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
    return {};
}

// The generic octet-stream type is let through as well, because checkAndStore judges the bytes
// afterwards.
const QStringList kPictureTypes = {
    QStringLiteral("image/png"),  QStringLiteral("image/jpeg"), QStringLiteral("image/jpg"),
    QStringLiteral("image/gif"),  QStringLiteral("image/webp"), QStringLiteral("image/bmp"),
    QStringLiteral("application/octet-stream"),
};

// Turns a fetch error into the text that is logged. Each error needs a non-empty text, since
// finishDownload would read an empty one as a stored picture.
QString fetchFailure(const FetchResult& fetched, const AvatarLimits& limits)
{
    switch (fetched.error) {
    case FetchError::None: return {};
    case FetchError::BadLink: return QStringLiteral("not an http(s) address");
    case FetchError::Refused: return QStringLiteral("address not allowed (only public addresses are fetched)");
    case FetchError::TooManyRedirects: return QStringLiteral("more than %1 redirects").arg(limits.maxRedirects);
    case FetchError::WrongType: return QStringLiteral("not a picture: ") + QString::fromLatin1(fetched.contentType);
    case FetchError::TooLarge: return QStringLiteral("body over %1 bytes").arg(limits.maxBytes);
    case FetchError::TimedOut: return QStringLiteral("timed out after %1 ms").arg(limits.timeoutMs);
    case FetchError::HttpStatus: return QStringLiteral("Failed to download avatar: HTTP error");
    case FetchError::Network: return QStringLiteral("network error");
    case FetchError::Cancelled: return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the cases above; it still reports a failure.
    return QStringLiteral("failed");
}

// On a worker: the fetch, then the check and the write. Empty when stored.
QString fetchAndStore(const QUrl& url, const AvatarLimits& limits, const FetchSettings& settings, const QString& path)
{
    // maxBytes bounds the body during the fetch; maxSide can be applied only later, in
    // checkAndStore, once there is a picture to measure.
    FetchLimits fetchLimits;
    fetchLimits.maxBytes = limits.maxBytes;
    fetchLimits.timeout = std::chrono::milliseconds(limits.timeoutMs);
    fetchLimits.maxRedirects = limits.maxRedirects;
    fetchLimits.contentTypes = kPictureTypes;
    const FetchResult fetched = PageFetcher::fetch(url, fetchLimits, settings);
    if (!fetched.ok()) return fetchFailure(fetched, limits);
    return checkAndStore(fetched.body, path, limits.maxSide);
}

// The deployment's own storage may sit on a local address (a development
// stand-in, a private network): its host is admitted at its port, and
// anything else, a redirect too, only when public.
AddressPolicy ownStoragePolicy(const QUrl& storage, const AddressPolicy& otherwise)
{
    // This lookup blocks until the name is resolved, which is why startDownload builds the policy
    // inside the worker's task.
    QList<QHostAddress> own = QHostInfo::fromName(storage.host()).addresses();
    const QHostAddress literal(storage.host());
    // A host written as an IP address needs no lookup result: that one address is the whole list.
    if (!literal.isNull()) own = {literal};
    const quint16 port = quint16(storage.port(storage.scheme() == QLatin1String("https") ? 443 : 80));
    // The list, port and fallback policy are captured by value, because the returned policy is
    // used after this function has ended.
    return AddressPolicy::admitting([own, port, otherwise](const QHostAddress& address, quint16 used) {
        // Both port and address must match. isEqual also matches an IPv4 address with its
        // IPv6-mapped form, which a strict comparison would tell apart.
        if (used == port && std::any_of(own.cbegin(), own.cend(), [&](const QHostAddress& a) { return a.isEqual(address); }))
            return true;
        return otherwise.admits(address, used);
    });
}

}  // namespace

// The state of one download, shared between startDownload and the continuation that finishes it.
struct AvatarCacheService::Download {
    QString userId;
    QUrl url;
    QString requested;  // the URL as asked for, the key of a failure
    QString path;
    QPromise<std::optional<QString>> promise;
    // Set by the first finishDownload; a second call returns early, so the promise is completed
    // once.
    bool settled = false;
};

// An empty folder is filled in by folder() on first use; an empty ownStorage means no URL gets the
// storage policy.
AvatarCacheService::AvatarCacheService(QString folder, AvatarLimits limits, QString ownStorage, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      limits_(std::move(limits)),
      ownStorage_(std::move(ownStorage)),
      cancelled_(std::make_shared<std::atomic_bool>(false))
{
}

AvatarCacheService::~AvatarCacheService()
{
    // Fetches under way stop; their waiters see a cancelled future.
    cancelled_->store(true);
}

// Maps a user id to a plain file name, so separators and dots in the id cannot form a path:
// "a/b.c" becomes "avatar_a_b_c.jpg". The ending is .jpg whatever the picture's format.
QString AvatarCacheService::fileNameFor(const QString& userId)
{
    QString safe = userId;
    for (QChar& c : safe) {
        // The loop goes by UTF-16 units, so a character outside the basic plane, such as an emoji,
        // becomes two underscores.
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (!kept) c = QLatin1Char('_');
    }
    return QStringLiteral("avatar_") + safe + QStringLiteral(".jpg");
}

// Returns the cache folder, creating it if needed, or an empty string on failure. The check runs
// on each call, so a folder deleted while the program runs is made again.
QString AvatarCacheService::folder()
{
    if (folder_.isEmpty()) {
        try {
            folder_ = MediaPathResolver::documentsPath() + QStringLiteral("/avatar_cache");
        } catch (const std::exception& error) {
            // folder_ is still empty here, so the next call tries to find the documents path
            // again.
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
    // Whom the user talks with is theirs alone; an older run's folder is narrowed too.
    (void)MediaPathResolver::privateFolder(folder_);
    QSettings().setValue(QLatin1String(kFolderKey), folder_);
    return folder_;
}

std::optional<QString> AvatarCacheService::getCachedAvatarPath(const QString& userId)
{
    const QString dir = folder();
    // An empty id would map to "avatar_.jpg", a file that belongs to no user.
    if (dir.isEmpty() || userId.isEmpty()) return std::nullopt;
    const QString path = dir + QLatin1Char('/') + fileNameFor(userId);
    return QFileInfo(path).isFile() ? std::optional(path) : std::nullopt;
}

std::optional<QString> AvatarCacheService::recordedUrl(const QString& userId) const
{
    // A user without an entry yields an undefined value, which is not a string and so gives
    // nullopt.
    const QJsonValue url = readObject(kUrlsKey).value(userId);
    return url.isString() ? std::optional(url.toString()) : std::nullopt;
}

bool AvatarCacheService::needsUpdate(const QString& userId, const QString& url)
{
    // A user with no record counts as changed too, since an empty optional never equals a URL.
    if (recordedUrl(userId) != url) {
        Logger::info(QStringLiteral("Avatar URL changed for %1, needs update").arg(userId));
        return true;
    }
    // The record can outlive its file, so a matching URL alone is not enough.
    if (getCachedAvatarPath(userId)) return false;
    Logger::info(QStringLiteral("No cached file for %1, needs download").arg(userId));
    return true;
}

QFuture<std::optional<QString>> AvatarCacheService::cacheAvatar(const QString& url, const QString& userId, bool force)
{
    // One download per user at a time: a second call shares the running future, whatever its own
    // url or force says.
    if (const auto running = inFlight_.constFind(userId); running != inFlight_.cend()) {
        Logger::info(QStringLiteral("Download already in progress for user: %1, waiting...").arg(userId));
        return *running;
    }
    const std::optional<QString> cached = getCachedAvatarPath(userId);
    if (cached && !force && recordedUrl(userId) == url) {
        Logger::debug(QStringLiteral("Avatar already cached for user: ") + userId);
        return ready(cached);
    }
    // Without this a broken URL would be fetched again on each request. Only the last failed URL
    // per user is kept.
    if (!force && failedUrls_.value(userId) == url) return ready(std::nullopt);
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
    download->requested = url;
    download->path = dir + QLatin1Char('/') + fileNameFor(userId);
    download->promise.start();
    QFuture<std::optional<QString>> future = download->promise.future();
    // Registered before the download starts, so the entry is there for finishDownload to remove.
    inFlight_.insert(userId, future);
    Logger::info(QStringLiteral("Downloading avatar for caching: ") + userId);
    startDownload(download);
    return future;
}

void AvatarCacheService::startDownload(const std::shared_ptr<Download>& download)
{
    // The worker gets copies of all it needs and never touches the service, which may be destroyed
    // while the fetch runs.
    const QUrl url = download->url;
    const AvatarLimits limits = limits_;
    // Dot segments are resolved before the prefix is compared, so "/avatars/../x" does not count
    // as lying under "/avatars/". The emptiness test matters because every string starts with an
    // empty one.
    const bool own = !ownStorage_.isEmpty() &&
                     url.adjusted(QUrl::NormalizePathSegments).toString().startsWith(ownStorage_);
    const QUrl storage(ownStorage_);
    FetchSettings settings;
    settings.userAgent = "Orvo avatar";
    // The flag is shared, not borrowed: a worker can still read it after the destructor has set
    // it.
    settings.cancelled = cancelled_;
    const QString path = download->path;
    whenDone(QtConcurrent::run(orvo::workerPool(), [url, limits, own, storage, settings, path]() mutable {
                 settings.policy = own ? ownStoragePolicy(storage, limits.policy) : limits.policy;
                 return fetchAndStore(url, limits, settings, path);
             }),
             this, [this, download](QFuture<QString> done) { finishDownload(download, done.result()); });
}

void AvatarCacheService::finishDownload(const std::shared_ptr<Download>& download, const QString& failure)
{
    if (download->settled) return;
    download->settled = true;
    // Removed before the promise finishes, so a waiter that asks again starts a new request
    // instead of receiving this finished one.
    inFlight_.remove(download->userId);
    std::optional<QString> result;
    if (failure.isEmpty()) {
        failedUrls_.remove(download->userId);
        storeMetadata(download->userId, download->url.toString());
        Logger::info(QStringLiteral("Avatar cached locally: ") + download->path);
        result = download->path;
    } else {
        // The old picture, if any, and its record stay; only a forced request or another URL tries again.
        failedUrls_.insert(download->userId, download->requested);
        Logger::error(QStringLiteral("Failed to cache avatar for %1: %2").arg(download->userId, failure));
    }
    // A failure is delivered as a finished future holding nullopt, not as a cancelled one. File
    // and records are in place before waiters wake, and the signal comes last.
    download->promise.addResult(result);
    download->promise.finish();
    if (result) emit avatarStored(download->userId, *result);
}

// Rewrites the user's entry in both stored objects. The plain URL map is the one recordedUrl
// reads, so it decides whether a picture is current.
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
    // The URL record goes even when no file was found or deleting it failed; without a record,
    // needsUpdate asks for a new download.
    QJsonObject urls = readObject(kUrlsKey);
    if (urls.contains(userId)) {
        urls.remove(userId);
        writeObject(kUrlsKey, urls);
    }
}

// Works through the list one user at a time; the future finishes when the list is used up, whether
// or not each picture could be stored.
QFuture<void> AvatarCacheService::batchCacheAvatars(const QList<QPair<QString, QString>>& userUrls)
{
    Logger::info(QStringLiteral("Batch caching %1 avatars...").arg(userUrls.size()));
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    batchStep(std::make_shared<QList<QPair<QString, QString>>>(userUrls), done);
    return future;
}

// Drops leading entries that are already current, handles one that is not, then schedules itself
// for the rest. The shared list and promise carry the state from step to step.
void AvatarCacheService::batchStep(std::shared_ptr<QList<QPair<QString, QString>>> left,
                                   std::shared_ptr<QPromise<void>> done)
{
    while (!left->isEmpty() && !needsUpdate(left->first().first, left->first().second)) left->removeFirst();
    if (left->isEmpty()) {
        Logger::info(QStringLiteral("Batch avatar caching completed"));
        return done->finish();
    }
    const auto [user, url] = left->takeFirst();
    // The result is ignored, so one failed picture does not stop the batch.
    whenDone(cacheAvatar(url, user), this, [this, left, done](QFuture<std::optional<QString>>) {
        // The timer spaces the requests and returns to the event loop between steps, so a long
        // list does not deepen the call stack. With this as its context, it does not fire once the
        // service is gone.
        QTimer::singleShot(limits_.batchPauseMs, this, [this, left, done] { batchStep(left, done); });
    });
}

}  // namespace orvo::chat

#include "moc_avatar_cache_service.cpp"
