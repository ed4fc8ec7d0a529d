#include "chat/avatars/avatar_sync_service.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "chat/avatars/avatar_cache_service.h"
#include "chat/database/chat_queries.h"
#include "chat/database/tables/social_tables.h"
#include "chat/state/avatar_refresh_notifier.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

namespace orvo::chat {

namespace {

QString avatarText(const char* utf8) { return QString::fromUtf8(utf8); }

QFuture<void> finished()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// A promise kept by a later future (or, with its context gone, left: its
// future is then cancelled).
template <typename T>
std::shared_ptr<QPromise<T>> started()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

void keep(const std::shared_ptr<QPromise<void>>& promise, QFuture<void> from, QObject* context)
{
    whenDone(from, context, [promise](QFuture<void>) { promise->finish(); });
}

void keep(const std::shared_ptr<QPromise<std::optional<QString>>>& promise, QFuture<std::optional<QString>> from,
          QObject* context)
{
    whenDone(from, context, [promise](QFuture<std::optional<QString>> done) {
        promise->addResult(done.isValid() && done.resultCount() > 0 ? done.result() : std::nullopt);
        promise->finish();
    });
}

}  // namespace

AvatarSyncService::AvatarSyncService(AvatarCacheService& cache, backend::BackendSession& backend,
                                     backend::RestClient& rest, ChatDatabase& database, FriendIds friendIds,
                                     QObject* parent)
    : QObject(parent), cache_(cache), backend_(backend), rest_(rest), database_(database), friendIds_(std::move(friendIds))
{
    if (!friendIds_) {
        friendIds_ = [this] {
            const QString me = backend_.isSignedIn() ? backend_.userId() : QString();
            return database_.run([me](ChatDatabaseBase& db) {
                QStringList ids;
                for (const Friendship& f : db.friendships().select(QStringLiteral("WHERE \"status\" = ?"),
                                                                   {QStringLiteral("accepted")}))
                    ids << (f.userA == me ? f.userB : f.userA);
                return ids;
            });
        };
    }
    connect(&cache_, &AvatarCacheService::avatarStored, this, [this](const QString& userId) { tellViews(userId); });
}

void AvatarSyncService::setRefreshNotifier(AvatarRefreshNotifier* notifier) { notifier_ = notifier; }

QStringList AvatarSyncService::groupMemberIds(const QString& participantIds, const QString& me)
{
    const QString listed = participantIds.trimmed();
    QStringList items;
    if (listed.isEmpty()) return {};
    if (listed.startsWith(QLatin1Char('['))) {
        const QJsonDocument decoded = QJsonDocument::fromJson(listed.toUtf8());
        if (!decoded.isArray()) return {};
        for (const QJsonValue& v : decoded.array()) items << v.toString();
    } else {
        items = listed.split(QLatin1Char(','));
    }
    QStringList ids;
    for (const QString& item : items)
        if (const QString id = item.trimmed(); !id.isEmpty() && id != me) ids << id;
    return ids;
}

void AvatarSyncService::tellViews(const QString& userId)
{
    if (!notifier_) return;
    notifier_->refreshAvatar(userId);
    Logger::debug(avatarText("🔄 Triggered avatar provider refresh for user: ") + userId);
}

QFuture<std::optional<QString>> AvatarSyncService::avatarUrlOf(const QString& userId)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    const auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                           .select(QStringLiteral("avatar_url"))
                           .eq(QStringLiteral("id"), userId)
                           .limit(1)
                           .maybeSingle();
    rest_.send(query, this, [promise](const backend::RestResponse& answer) {
        std::optional<QString> url;
        if (!answer.ok())
            Logger::warning(QStringLiteral("Failed to get user avatar URL: ") + answer.error->message);
        else if (const QJsonValue v = answer.data.toObject().value(QStringLiteral("avatar_url")); v.isString())
            url = v.toString();
        promise->addResult(url);
        promise->finish();
    });
    return promise->future();
}

QFuture<std::optional<QString>> AvatarSyncService::getAvatarPath(const QString& userId)
{
    if (const std::optional<QString> cached = cache_.getCachedAvatarPath(userId))
        return QtFuture::makeReadyFuture(cached);
    auto path = started<std::optional<QString>>();
    whenDone(avatarUrlOf(userId), this, [this, userId, path](QFuture<std::optional<QString>> found) {
        const std::optional<QString> url = found.result();
        if (!url || url->trimmed().isEmpty()) {
            Logger::debug(QStringLiteral("No avatar URL for user: ") + userId);
            path->addResult(std::nullopt);
            return path->finish();
        }
        keep(path, cache_.cacheAvatar(url->trimmed(), userId), this);
    });
    return path->future();
}

QFuture<void> AvatarSyncService::syncAvatarsForUsers(const QStringList& userIds)
{
    if (userIds.isEmpty()) {
        Logger::debug(avatarText("👥 No users to sync avatars for"));
        return finished();
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                           .select(QStringLiteral("id,avatar_url"))
                           .in(QStringLiteral("id"), userIds);
    rest_.send(query, this, [this, done](const backend::RestResponse& answer) {
        if (!answer.ok()) {
            Logger::error(QStringLiteral("Failed to sync avatars: ") + answer.error->message);
            return done->finish();
        }
        QList<QPair<QString, QString>> withPictures;
        for (const QJsonValue& row : answer.data.toArray()) {
            const QString url = row.toObject().value(QStringLiteral("avatar_url")).toString().trimmed();
            if (!url.isEmpty()) withPictures.append({row.toObject().value(QStringLiteral("id")).toString(), url});
        }
        if (withPictures.isEmpty()) return done->finish();
        Logger::debug(QStringLiteral("Syncing avatars for %1 users with avatars").arg(withPictures.size()));
        keep(done, cache_.batchCacheAvatars(withPictures), this);
    });
    return done->future();
}

QFuture<void> AvatarSyncService::refreshUserAvatar(const QString& userId, const std::optional<QString>& url)
{
    Logger::info(avatarText("🔄 Force refreshing avatar for user: ") + userId);
    if (!url) {
        auto done = started<void>();
        whenDone(avatarUrlOf(userId), this, [this, userId, done](QFuture<std::optional<QString>> found) {
            keep(done, refreshUserAvatar(userId, found.result().value_or(QString())), this);
        });
        return done->future();
    }
    if (url->trimmed().isEmpty()) {
        Logger::info(avatarText("👤 User %1 has no avatar to refresh").arg(userId));
        cache_.removeCachedAvatar(userId);
        tellViews(userId);
        return finished();
    }
    // The old picture stays until the new one replaced it.
    auto done = started<void>();
    whenDone(cache_.cacheAvatar(url->trimmed(), userId, true), this, [userId, done](QFuture<std::optional<QString>> path) {
        if (path.result()) Logger::info(avatarText("✅ Avatar refreshed for user: ") + userId);
        done->finish();
    });
    return done->future();
}

void AvatarSyncService::contactsThen(std::function<void(const QStringList&)> next)
{
    const QString me = backend_.userId();
    whenDone(friendIds_(), this, [this, me, next](QFuture<QStringList> read) {
        auto contacts = std::make_shared<QStringList>();
        try {
            *contacts = read.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("AVATAR CURSOR: failed to read friends: ") + QString::fromUtf8(error.what()));
        }
        whenDone(ChatQueries(database_).getAllChats(), this, [me, contacts, next](QFuture<std::vector<Chat>> chats) {
            try {
                for (const Chat& chat : chats.result())
                    if (chat.type == QLatin1String("group")) *contacts += groupMemberIds(chat.participantIds, me);
            } catch (const std::exception& error) {
                Logger::warning(QStringLiteral("AVATAR CURSOR: failed to read local group chats: ") +
                                QString::fromUtf8(error.what()));
            }
            contacts->removeAll(me);
            contacts->removeDuplicates();
            next(*contacts);
        });
    });
}

QFuture<void> AvatarSyncService::cursorSync()
{
    if (!backend_.isSignedIn()) return finished();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    contactsThen([this, done](const QStringList& contacts) {
        const QString cursor = QSettings().value(QLatin1String(kCursorKey), QLatin1String(kEpoch)).toString();
        if (contacts.isEmpty()) {
            Logger::info(avatarText("AVATAR CURSOR: contact set empty — leaving cursor at %1 for retry").arg(cursor));
            return done->finish();
        }
        Logger::info(QStringLiteral("AVATAR CURSOR: checking %1 contact(s) since %2").arg(contacts.size()).arg(cursor));
        const auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                               .select(QStringLiteral("id,avatar_url,updated_at"))
                               .in(QStringLiteral("id"), contacts)
                               .where(backend::RestFilter::gt(QStringLiteral("updated_at"), cursor));
        rest_.send(query, this, [this, done, cursor](const backend::RestResponse& answer) {
            if (!answer.ok()) {
                Logger::error(QStringLiteral("AVATAR CURSOR: pass failed: ") + answer.error->message);
                return done->finish();
            }
            applyChanges(answer.data.toArray(), done, 0, cursor);
        });
    });
    return done->future();
}

void AvatarSyncService::applyChanges(QJsonArray rows, std::shared_ptr<QPromise<void>> done, int applied, QString newest)
{
    if (rows.isEmpty()) {
        Logger::info(QStringLiteral("AVATAR CURSOR: %1 change(s) applied").arg(applied));
        if (applied > 0) QSettings().setValue(QLatin1String(kCursorKey), newest);
        return done->finish();
    }
    const QJsonObject row = rows.takeAt(0).toObject();
    const QString id = row.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) return applyChanges(rows, done, applied, newest);
    const QString updated = row.value(QStringLiteral("updated_at")).toString();
    // Compared as instants, kept as the server's text (microseconds; a
    // rounded cursor would match the same row again on every pass).
    const QDateTime at = QDateTime::fromString(updated, Qt::ISODateWithMs);
    const QDateTime before = QDateTime::fromString(newest, Qt::ISODateWithMs);
    if (at.isValid() && (!before.isValid() || at >= before)) newest = updated;
    whenDone(refreshUserAvatar(id, row.value(QStringLiteral("avatar_url")).toString()), this,
             [this, rows, done, applied, newest](QFuture<void>) { applyChanges(rows, done, applied + 1, newest); });
}

}  // namespace orvo::chat

#include "moc_avatar_sync_service.cpp"
