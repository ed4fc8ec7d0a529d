// One downloaded copy of each chat user's profile picture, in the folder
// "avatar_cache" of the documents folder ("avatar_<id>.jpg", whatever the
// format), with the URL each file came from. A download is one per user at a
// time (later callers share it), only over http(s), bounded in time and size,
// and its body must decode as an image (Qt's readers, by content, at most
// `kMaxSide` pixels a side) before it replaces the user's file through a
// temporary name; until then the old picture stays. No operation fails
// towards its caller. UI thread; the fetch, checking and writing run on a worker.
// The URL is whatever a user put in the profile, so the fetch is the link
// preview's: public addresses only, checked at every connection and redirect,
// never through a proxy. Only the deployment's own storage (`ownStorage`, a
// URL prefix) is fetched from its own host even when that host is local.
#pragma once

#include "chat/link_preview/address_policy.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace orvo::chat {

struct AvatarLimits {
    // The whole download, from the request to its last byte.
    int timeoutMs = 15000;
    qint64 maxBytes = 5 * 1024 * 1024;
    int maxSide = 4096;
    // Between the downloads of a batch, to spread the load.
    int batchPauseMs = 100;
    int maxRedirects = 3;
    // Where any avatar outside `ownStorage` may be fetched from (tests admit their fixture).
    AddressPolicy policy = AddressPolicy::publicOnly();
};

class AvatarCacheService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kUrlsKey = "cached_avatar_urls";
    static constexpr const char* kMetadataKey = "cached_avatar_metadata";
    static constexpr const char* kFolderKey = "orvo_avatar_cache_dir_path";

    // `folder` empty: "avatar_cache" in the documents folder. `ownStorage`: the
    // public objects' URL prefix of the deployment's storage; empty: none.
    explicit AvatarCacheService(QString folder = {}, AvatarLimits limits = {}, QString ownStorage = {},
                                QObject* parent = nullptr);
    ~AvatarCacheService() override;

    // "avatar_" and the id with every character but ASCII letters, digits and "-" as "_", ".jpg".
    [[nodiscard]] static QString fileNameFor(const QString& userId);
    // Made when missing; empty when it cannot be.
    [[nodiscard]] QString folder();
    [[nodiscard]] std::optional<QString> getCachedAvatarPath(const QString& userId);
    [[nodiscard]] std::optional<QString> recordedUrl(const QString& userId) const;
    // True unless the user's file exists and came from `url`.
    [[nodiscard]] bool needsUpdate(const QString& userId, const QString& url);

    // The user's file: the cached one when it came from `url` (unless `force`),
    // else downloaded anew. None when the download failed or was refused; a
    // URL that failed for the user is not fetched again unless `force`.
    [[nodiscard]] QFuture<std::optional<QString>> cacheAvatar(const QString& url, const QString& userId,
                                                              bool force = false);
    // Users whose picture needs an update, one after the other.
    [[nodiscard]] QFuture<void> batchCacheAvatars(const QList<QPair<QString, QString>>& userUrls);
    // The file and the URL record.
    void removeCachedAvatar(const QString& userId);

signals:
    // A new picture replaced the user's file.
    void avatarStored(const QString& userId, const QString& path);

private:
    struct Download;
    void startDownload(const std::shared_ptr<Download>& download);
    void finishDownload(const std::shared_ptr<Download>& download, const QString& failure);
    void batchStep(std::shared_ptr<QList<QPair<QString, QString>>> left, std::shared_ptr<QPromise<void>> done);
    void storeMetadata(const QString& userId, const QString& url);

    QString folder_;
    AvatarLimits limits_;
    QString ownStorage_;
    std::shared_ptr<std::atomic_bool> cancelled_;
    QHash<QString, QFuture<std::optional<QString>>> inFlight_;
    // The URL whose download last failed, per user: asked again only with
    // `force` or for another URL, not on every redraw of a list that shows it.
    QHash<QString, QString> failedUrls_;
};

}  // namespace orvo::chat
