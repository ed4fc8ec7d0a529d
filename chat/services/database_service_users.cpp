// The frame of the chat data service: known users and their profiles from the
// server, chat getters and counters, the mute test and the one-time repair.
#include "chat/services/database_service.h"

#include "backend/client/rest_query.h"
#include "chat/database/chat_queries.h"
#include "chat/services/badge_service.h"
#include "chat/services/future_steps.h"
#include "chat/services/membership_backend.h"
#include "chat/services/message_sequence.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSettings>

namespace orvo::chat {

namespace {

const QString kSystemTheme = QStringLiteral("system");

// Whether the local row already carries real names.
bool namesKnown(const std::optional<User>& user)
{
    // A missing row counts as unknown, and so does a row with just one real name, since both are
    // needed. A generated "user_" name passes as known, so that user is not asked for again.
    if (!user) return false;
    const QString& name = user->username;
    const QString& display = user->displayName;
    return !name.isEmpty() && name != QLatin1String("unknown") && !display.isEmpty() &&
           display != QLatin1String("Unknown Contact") && display != QLatin1String("Unknown User");
}

// At most `limit` characters, never half a surrogate pair.
QString cutTo(const QString& text, qsizetype limit)
{
    if (text.size() <= limit) return text;
    // QString counts UTF-16 units. With limit 30 and an emoji on the 30th and 31st units,
    // text.at(29) is its high half, so 29 units are kept and the emoji goes as a whole. The limit
    // must be at least 1, as the unit before it is read.
    const qsizetype keep = text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
    return text.left(keep);
}

}  // namespace

// Brings names into the lengths the constants set: a username of 3 to 30 units and a display name
// of at most 50. The username is settled first because an empty display name falls back on it, and
// at 30 units or fewer it fits there too.
DatabaseService::ProfileNames DatabaseService::fitUserNames(const QString& displayName, const QString& userId,
                                                            const QString& username)
{
    constexpr qsizetype kUsernameMin = 3, kUsernameMax = 30, kDisplayMax = 50;
    // Trimmed before cutting, so leading spaces do not use up the limit.
    QString name = cutTo(username.trimmed(), kUsernameMax);
    // The name "al" with the id "1234abcd-99" becomes "user_1234abcd", 13 units and so within the
    // limits.
    if (name.size() < kUsernameMin) name = QStringLiteral("user_") + userId.left(8);
    QString display = cutTo(displayName.trimmed(), kDisplayMax);
    if (display.isEmpty()) display = name;
    return {name, display};
}

// Writes the signed-in user's row, replacing the values set below if the row exists, and makes it
// the one row flagged as current.
QFuture<void> DatabaseService::initializeCurrentUser(const QString& displayName, const std::optional<QString>& email,
                                                     const QString& userId, const QString& username)
{
    const ProfileNames names = fitUserNames(displayName, userId, username);
    UsersCompanion row = UsersCompanion::insert(userId, names.username, names.displayName, kSystemTheme);
    if (email) row.email = email;
    row.isCurrentUser = true;
    row.isOnline = false;
    row.readReceiptsEnabled = true;
    row.typingIndicatorsEnabled = true;
    const sql::DateTime now = sql::DateTime::currentDateTime();
    row.createdAt = now;
    row.updatedAt = now;
    row.isContact = false;
    row.isBlocked = false;
    row.isArchived = false;
    return database_.run([row](ChatDatabaseBase& db) {
        // Clearing the flag on all rows and setting it on one belong together: storePageOn picks
        // the current user by this flag with LIMIT 1, so two flagged rows could give the wrong
        // one, and a clear without the upsert would leave none.
        sql::Transaction tx(db.connection());
        (void)db.connection().execute("UPDATE users SET is_current_user = false");
        db.users().upsert(row);
        tx.commit();
    });
}

QFuture<std::optional<User>> DatabaseService::getCurrentUser()
{
    return ChatQueries(database_).getCurrentUser();
}

QFuture<std::optional<User>> DatabaseService::getUserById(const QString& userId)
{
    return ChatQueries(database_).getUserById(userId);
}

// Names are fitted before the task is queued, so callers may pass raw ones. The user ends up as a
// contact in both branches.
QFuture<void> DatabaseService::upsertUser(const QString& displayName, const QString& userId, const QString& username)
{
    return database_.run([fitted = fitUserNames(displayName, userId, username), userId](ChatDatabaseBase& db) {
        const sql::DateTime now = sql::DateTime::currentDateTime();
        // Holds just the columns that both branches write. The update sends it as it is, so
        // columns not set here keep their stored values.
        UsersCompanion names;
        names.username = fitted.username;
        names.displayName = fitted.displayName;
        names.preferredTheme = kSystemTheme;
        names.updatedAt = now;
        names.isContact = true;
        sql::Transaction tx(db.connection());
        if (db.users().findByKey(userId)) {
            // A profile refresh never unblocks a user nor forgets his contact details.
            (void)db.users().update(names, QStringLiteral("\"id\" = ?"), {userId});
        } else {
            // A new row starts from the same names and adds what only a first insert may decide:
            // no email, no phone number, not the current user, not blocked.
            UsersCompanion row = names;
            row.id = userId;
            row.email = std::optional<QString>();
            row.phoneNumber = std::optional<QString>();
            row.isCurrentUser = false;
            row.createdAt = now;
            row.isBlocked = false;
            db.users().insert(row);
        }
        tx.commit();
    });
}

// A field that is missing, null or not a string reads as empty and takes the fallback. A row
// without both names and with the id "9f3c21aa77" gives "user_9f3c21aa" for both. Lengths are not
// checked here; upsertUser does that when the names are stored.
DatabaseService::ProfileNames DatabaseService::profileNamesOf(const QJsonObject& row, const QString& userId)
{
    QString username = row.value(QStringLiteral("username")).toString().trimmed();
    if (username.isEmpty()) username = QStringLiteral("user_") + userId.left(8);
    QString display = row.value(QStringLiteral("display_name")).toString().trimmed();
    if (display.isEmpty()) display = username;
    return {username, display};
}

QFuture<void> DatabaseService::hydrateUserProfileFromServer(const QString& userId)
{
    return hydrateUserProfilesFromServer({userId});
}

// Reads the local rows first and asks the server only for ids without real names. Errors are
// logged in the chain and not passed on, so a finished future does not mean that each profile was
// found or written.
QFuture<void> DatabaseService::hydrateUserProfilesFromServer(const QStringList& userIds)
{
    QObject* context = context_.get();
    if (userIds.isEmpty()) return QtFuture::makeReadyFuture();
    return ChatQueries(database_)
        .getUsersByIds(userIds)
        .then(context, [this, context, userIds](const std::vector<User>& local) -> QFuture<void> {
            QSet<QString> known;
            for (const User& user : local)
                if (namesKnown(user)) known.insert(user.id);
            QStringList wanted;
            // Drops repeated ids and keeps the callers' order, so callers need not clean their
            // lists.
            for (const QString& id : userIds)
                if (!known.contains(id) && !wanted.contains(id)) wanted << id;
            // Without a backend there is nobody to ask, and the local rows stay as they are.
            if (wanted.isEmpty() || !backend_) return QtFuture::makeReadyFuture();
            QList<QFuture<void>> reads;
            const auto query = backend::RestQuery::from(QStringLiteral("profiles")).select(QStringLiteral("id, username, display_name"));
            // Each chunk is a request of its own with its own error handler, so one that fails
            // does not stop the others.
            for (const backend::RestQuery& chunk : query.inChunks(QStringLiteral("id"), wanted)) {
                reads << backend_->call(QStringLiteral("profiles"), chunk)
                             .then(context, [this, wanted](const QJsonValue& rows) {
                                 // Keyed by id because the answer need not come in the order the
                                 // ids were asked in.
                                 QHash<QString, QJsonObject> found;
                                 for (const QJsonValue& value : rows.toArray()) {
                                     const QJsonObject row = value.toObject();
                                     found.insert(row.value(QStringLiteral("id")).toString(), row);
                                 }
                                 QList<QFuture<void>> writes;
                                 for (const QString& userId : wanted) {
                                     const auto row = found.constFind(userId);
                                     // An id without a row in this answer gets no write, so its
                                     // local row is left alone.
                                     if (row == found.constEnd()) continue;
                                     const auto [username, display] = profileNamesOf(*row, userId);
                                     writes << upsertUser(display, userId, username).then(context_.get(), [this, userId, display, username] {
                                         Logger::info(QStringLiteral("[PROFILE_HYDRATE] %1 -> %2 (@%3)").arg(userId, display, username));
                                         // Called only after the write has finished, so a listener
                                         // that reads the user finds the new names.
                                         if (onUserProfileHydrated) onUserProfileHydrated(userId);
                                     });
                                 }
                                 return QtFuture::whenAll(writes.begin(), writes.end()).then([wanted, found](const QList<QFuture<void>>& done) {
                                     for (const QString& userId : wanted)
                                         if (!found.contains(userId)) Logger::info(QStringLiteral("[PROFILE_HYDRATE] no server row for ") + userId);
                                     // whenAll finishes normally even when a write failed. These
                                     // futures are already done, so waiting does not block; it
                                     // rethrows a stored exception, which brings the failure to
                                     // the handler below.
                                     for (QFuture<void> write : done) write.waitForFinished();
                                 });
                             })
                             .unwrap()
                             .onFailed(context, [wanted](const std::exception& error) {
                                 Logger::warning(QStringLiteral("[PROFILE_HYDRATE] %1 failed: %2")
                                                     .arg(wanted.join(QLatin1Char(',')), QString::fromUtf8(error.what())));
                             });
            }
            return QtFuture::whenAll(reads.begin(), reads.end()).then([](const QList<QFuture<void>>&) {});
        })
        .unwrap()
        .onFailed(context, [](const std::exception& error) {
            // Reached when the local read fails; the server reads have handled their own errors by
            // then.
            Logger::warning(QStringLiteral("[PROFILE_HYDRATE] failed: ") + QString::fromUtf8(error.what()));
        });
}

QFuture<void> DatabaseService::hydrateDirectChatPeerProfiles()
{
    return getAllChats()
        .then(context_.get(), [this](const std::vector<Chat>& chats) { return hydrateDirectChatPeerProfiles(chats); })
        .unwrap();
}

// Only direct chats with a usable peer id count. Two chats with the same peer may add the id
// twice; hydrateUserProfilesFromServer removes repeats.
QFuture<void> DatabaseService::hydrateDirectChatPeerProfiles(const std::vector<Chat>& chats)
{
    QStringList peers;
    for (const Chat& chat : chats) {
        const QString peer = chat.participantId.value_or(QString());
        if (chat.type == QLatin1String("direct") && !peer.isEmpty() && peer != QLatin1String("unknown")) peers.append(peer);
    }
    return hydrateUserProfilesFromServer(peers);
}

// A plain update: an id without a row changes nothing and creates no user.
QFuture<void> DatabaseService::setUserBlocked(const QString& userId, bool blocked)
{
    return database_.run([userId, blocked](ChatDatabaseBase& db) {
        UsersCompanion change;
        change.isBlocked = blocked;
        change.updatedAt = sql::DateTime::currentDateTime();
        (void)db.users().update(change, QStringLiteral("\"id\" = ?"), {userId});
    });
}

QFuture<std::optional<Chat>> DatabaseService::getChatById(const QString& chatId)
{
    return ChatQueries(database_).getChatById(chatId);
}

QFuture<std::vector<Chat>> DatabaseService::getAllChats()
{
    return ChatQueries(database_).getAllChats();
}

QFuture<void> DatabaseService::markChatAsRead(const QString& chatId)
{
    // The badge follows the write, so it does not count the chat as it was before. If the write
    // fails, this step is skipped and the error reaches the caller.
    return ChatQueries(database_).markChatAsRead(chatId).then(context_.get(), [] { BadgeService::instance().sync(); });
}

ChatWatch DatabaseService::getTotalUnreadCountStream(QObject* context, std::function<void(qint64)> onTotal)
{
    return database_.watch(
        {QStringLiteral("chats")},
        [](ChatDatabaseBase& db) -> qint64 {
            // SUM over no rows is NULL in SQL, hence the COALESCE: with no chats, or only archived
            // ones, the total is 0.
            const auto total = db.connection().queryValue(
                "SELECT COALESCE(SUM(\"unread_count\"), 0) FROM \"chats\" WHERE \"is_archived\" = 0");
            return total && !total->isNull() ? total->integer() : 0;
        },
        context, std::move(onTotal));
}

// Serves missed calls only, whatever its name suggests: the preview text and the status are fixed
// here, and the caller chooses just the chat, the message and the time.
QFuture<void> DatabaseService::updateChatLastMessage(const QString& chatId, const QString& messageId,
                                                     const sql::DateTime& time)
{
    return ChatQueries(database_).updateChatLastMessage(chatId, messageId, QStringLiteral("Missed voice call"),
                                                        std::nullopt, time, QStringLiteral("sent"));
}

// A missing chat is not muted, and a mute without an end time holds until it is removed. The end
// itself is no longer muted: with an end at 10:00:00, 09:59:59 is muted and 10:00:00 is not.
bool DatabaseService::isMutedAt(const std::optional<Chat>& chat, const sql::DateTime& now)
{
    if (!chat || !chat->isMuted) return false;
    if (!chat->muteExpiresAt) return true;
    return now.toQDateTime() < chat->muteExpiresAt->toQDateTime();
}

QFuture<bool> DatabaseService::isChatMutedNow(const QString& chatId)
{
    return getChatById(chatId).then(
        [](const std::optional<Chat>& chat) { return isMutedAt(chat, sql::DateTime::currentDateTime()); });
}

QFuture<void> DatabaseService::updateChatParticipant(const QString& chatId, const QString& userId)
{
    return ChatQueries(database_).updateChatParticipant(chatId, userId).then([chatId, userId] {
        Logger::info(QStringLiteral("DATABASE: Updated chat %1 participantId to %2").arg(chatId, userId));
    });
}

// Overwrites a chat with the same id, unlike createChatRowIfAbsent. The row is read back so that
// the caller gets what the table holds, not what was sent. The companion's id must be set, as it
// is the key of that read.
QFuture<Chat> DatabaseService::createChatRow(const ChatsCompanion& row)
{
    return database_.run([row](ChatDatabaseBase& db) {
        db.chats().upsert(row);
        std::optional<Chat> written = db.chats().findByKey(row.id.value());
        if (!written) throw std::runtime_error("The new chat row could not be read back");
        return *written;
    });
}

// An existing chat is returned as it stands and the values in `row` are ignored. Two callers
// creating the same chat therefore both get the one stored row.
QFuture<Chat> DatabaseService::createChatRowIfAbsent(const ChatsCompanion& row)
{
    return database_.run([row](ChatDatabaseBase& db) {
        const QString id = row.id.value();
        if (std::optional<Chat> existing = db.chats().findByKey(id)) return *existing;
        try {
            // An insert and not an upsert: if the chat has appeared since the look-up, this must
            // fail rather than overwrite it.
            db.chats().insert(row);
        } catch (const std::exception&) {
            // Written meanwhile over another connection: that row stands.
            if (std::optional<Chat> existing = db.chats().findByKey(id)) return *existing;
            // No such row exists, so the insert failed for another reason and the caller must hear
            // of it.
            throw;
        }
        std::optional<Chat> written = db.chats().findByKey(id);
        if (!written) throw std::runtime_error("The new chat row could not be read back");
        return *written;
    });
}

// The flag is written only after the update has succeeded. If the update fails, or the program
// ends in between, the next call runs it again, and rows already cleared no longer match.
QFuture<void> DatabaseService::_repairSystemMessageSenderIds()
{
    // The flag is read on the chat file's thread: parsing the settings file
    // held the UI thread up at every start.
    QSettings* preferences = preferences_;
    return database_
        .run([preferences](ChatDatabaseBase& db) {
            {
                // The settings are used from two threads, so each access takes this lock. The
                // inner block releases it before the update, which may take longer.
                QMutexLocker lock(&MessageSequence::preferencesLock());
                const QString flag = QLatin1String(kRepairFlag);
                if (preferences ? preferences->value(flag).toBool() : QSettings().value(flag).toBool()) return false;
            }
            (void)db.connection().execute(
                "UPDATE \"chats\" SET \"last_message_sender_id\" = NULL WHERE \"last_message_sender_id\" IS NOT NULL "
                "AND \"last_message_id\" IN (SELECT \"id\" FROM \"messages\" WHERE \"is_system_message\" = 1)");
            return true;
        })
        .then(context_.get(),
              [this](bool repaired) {
                  // False means that the flag was already set: nothing was changed and nothing
                  // needs to be written.
                  if (!repaired) return;
                  QMutexLocker lock(&MessageSequence::preferencesLock());
                  if (preferences_) {
                      preferences_->setValue(QLatin1String(kRepairFlag), true);
                  } else {
                      QSettings().setValue(QLatin1String(kRepairFlag), true);
                  }
                  Logger::info(QStringLiteral("✅ One-time repair: cleared lastMessageSenderId for system-message chats"));
              })
        .onFailed(context_.get(), [](const std::exception& error) {
            Logger::error(QStringLiteral("repair_system_msg_sender_v1 failed: ") + QString::fromUtf8(error.what()));
        });
}

}  // namespace orvo::chat
