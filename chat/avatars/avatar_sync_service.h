// Keeps the cached avatars in step with the users' profiles: the avatar of
// one user (looked up in `profiles`, downloaded when its URL changed or its
// file is missing), of a list of users (one query for all), and a cursor pass
// over the contacts (accepted friends and the members of local group chats)
// whose profile changed since the last completed pass. A user whose profile
// lost its picture loses the cached file. After each change the avatar views
// are told (the refresh notifier's stamp); a replaced file has a new
// modification time, so pixmaps loaded from it by path are decoded anew.
// The cursor is the newest `updated_at` the server gave, never this machine's
// clock, so a clock ahead of the server's loses no change.
// UI thread; owned by the chat session.
#pragma once

#include <QFuture>
#include <QJsonArray>
#include <QPromise>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo::backend {
class BackendSession;
class RestClient;
}  // namespace orvo::backend

namespace orvo::chat {

class AvatarCacheService;
class AvatarRefreshNotifier;
class ChatDatabase;

class AvatarSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCursorKey = "avatar_last_sync_at";
    static constexpr const char* kEpoch = "1970-01-01T00:00:00Z";
    using FriendIds = std::function<QFuture<QStringList>()>;

    // `friendIds` none: the accepted friendships of the chat file.
    AvatarSyncService(AvatarCacheService& cache, backend::BackendSession& backend, backend::RestClient& rest,
                      ChatDatabase& database, FriendIds friendIds = {}, QObject* parent = nullptr);

    // The avatar views' stamps; refresh notices are skipped while none is set.
    void setRefreshNotifier(AvatarRefreshNotifier* notifier);

    // The user's local picture, downloaded when needed; none without one.
    [[nodiscard]] QFuture<std::optional<QString>> getAvatarPath(const QString& userId);
    // Done when every listed user's picture is in step.
    QFuture<void> syncAvatarsForUsers(const QStringList& userIds);
    // Done when the pass ended, completed or not.
    QFuture<void> cursorSync();
    // Downloads the user's picture again (`url` none: looked up).
    QFuture<void> refreshUserAvatar(const QString& userId, const std::optional<QString>& url = std::nullopt);

    // The contacts of a pass: friends, and group members but `me` (JSON list or comma-separated).
    [[nodiscard]] static QStringList groupMemberIds(const QString& participantIds, const QString& me);

private:
    QFuture<std::optional<QString>> avatarUrlOf(const QString& userId);
    void contactsThen(std::function<void(const QStringList&)> next);
    void applyChanges(QJsonArray rows, std::shared_ptr<QPromise<void>> done, int applied, QString newest);
    void tellViews(const QString& userId);

    AvatarCacheService& cache_;
    backend::BackendSession& backend_;
    backend::RestClient& rest_;
    ChatDatabase& database_;
    FriendIds friendIds_;
    QPointer<AvatarRefreshNotifier> notifier_;
};

}  // namespace orvo::chat
