/*
 * Brings the user's own sent messages back from the server into the local database, oldest first,
 * one page at a time. `schedule` stores a starting cursor in the settings, and its presence is
 * what makes a restore due. `restore` then loops: `readPage` fetches and filters, `openRow` and
 * `openWith` decrypt row by row, and `storePage` saves the page, moves the cursor and asks for the
 * next. The cursor moves only after a page is dealt with, so an interrupted run repeats at most
 * that page. The callbacks of a run share one `Pass`.
 */
#include "chat/services/own_history_restore.h"

#include "chat/database/chat_message.h"
#include "chat/services/backfill_cursor.h"
#include "chat/services/clear_chat_tombstone.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/database_service.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/message_sequence.h"
#include "chat/services/message_status.h"
#include "chat/services/status_continuation.h"
#include "chat/services/unreadable_message.h"
#include "chat/utils/logger.h"

#include <QPromise>
#include <QSettings>

namespace orvo::chat {

namespace {

// An absent, null or non-string value gives an empty string, so callers need only one test.
QString ownRowText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// The local message of an own server row, its texts still as sealed.
ChatMessage ownMessageOf(const IncomingMessageRow& row, const sql::DateTime& created)
{
    ChatMessage m = row.toChatMessage(created);
    // Fetched when opened, as a received one waiting for its download.
    if (m.mediaPath) m.downloadStatus = DownloadStatus::pending;
    const QString status = ownRowText(row.raw, "status");
    // A row without a status is on the server already, so it counts as sent.
    m.status = status.isEmpty() ? MessageStatus::sent : status;
    return m;
}

}  // namespace

// State of one run, kept alive by the callbacks that hold it. `page` is the answer as received and
// decides the cursor and the end; `rows` are those worth restoring, and `messages` what is ready
// to store.
struct OwnHistoryRestore::Pass {
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    BackfillCursor cursor;
    QJsonArray page;
    QList<IncomingMessageRow> rows;
    QList<DatabaseService::NewMessage> messages;
    int unreadable = 0;
};

OwnHistoryRestore::OwnHistoryRestore(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {}

OwnHistoryRestore::~OwnHistoryRestore() = default;

void OwnHistoryRestore::schedule(const QString& userId, const QString& from)
{
    QMutexLocker guard(&MessageSequence::preferencesLock());
    QSettings preferences;
    // A cursor already there is kept, so scheduling again during an unfinished restore does not
    // send it back to the start.
    if (!preferences.contains(progressKey(userId))) preferences.setValue(progressKey(userId), from);
}

bool OwnHistoryRestore::isDue(const QString& userId)
{
    QMutexLocker guard(&MessageSequence::preferencesLock());
    return !QSettings().value(progressKey(userId)).toString().isEmpty();
}

void OwnHistoryRestore::forget(const QString& userId)
{
    QMutexLocker guard(&MessageSequence::preferencesLock());
    QSettings().remove(progressKey(userId));
}

QFuture<void> OwnHistoryRestore::restore()
{
    // A call during a run joins it, so two runs never move the same cursor.
    if (ongoing_) return ongoing_->future();
    QString from;
    {
        QMutexLocker guard(&MessageSequence::preferencesLock());
        from = QSettings().value(progressKey(parts_.userId)).toString();
    }
    // Nothing scheduled, no user or no way to query: the answer is a finished future and the
    // cursor stays untouched.
    if (from.isEmpty() || parts_.userId.isEmpty() || !parts_.ports.query) return QtFuture::makeReadyFuture();
    auto pass = std::make_shared<Pass>();
    pass->promise->start();
    pass->cursor = BackfillCursor::parse(from);
    ongoing_ = pass->promise;
    Logger::info(QStringLiteral("SYNC: restoring own messages from ") + from);
    readPage(pass);
    return pass->promise->future();
}

void OwnHistoryRestore::readPage(const PassPtr& pass)
{
    using backend::RestFilter;
    // Rows are ordered by time and then id, the two values the cursor holds. The id settles the
    // order of messages with an equal time, so a page may end between two of them.
    const RestFilter after = pass->cursor.rowsAfter();
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .select()
                           .eq(QStringLiteral("sender_id"), parts_.userId)
                           .where(after)
                           .order(QStringLiteral("created_at"), backend::Direction::ascending)
                           .order(QStringLiteral("id"), backend::Direction::ascending)
                           .limit(kPageSize);
    parts_.ports.query(QStringLiteral("sync_own_history"), query, 2, 15000, this, [this, pass](const backend::QueryResult& result) {
        if (!result.success) {
            Logger::warning(QStringLiteral("SYNC: own messages not restored yet: ") + result.error);
            // The run ends without an error on its future. The cursor has not moved, so a later
            // `restore` asks for the same page.
            return end(pass);
        }
        pass->page = result.data.toArray();
        pass->rows.clear();
        pass->messages.clear();
        for (const QJsonValue& value : std::as_const(pass->page)) {
            try {
                const IncomingMessageRow row = IncomingMessageRow::read(value.toObject());
                const std::optional<QDateTime> created = row.createdAtUtc();
                // Reactions live in their message's row; a wiped or cleared one stays gone.
                if (row.id.isEmpty() || row.isReaction() || row.isWiped() || !created ||
                    ClearChatTombstone::hides(row.conversationId, *created))
                    continue;
                pass->rows.append(row);
            } catch (const std::exception& error) {
                // One malformed row is skipped and logged; the rest of the page still goes
                // through.
                Logger::warning(QStringLiteral("SYNC: own row not restored: ") + QString::fromUtf8(error.what()));
            }
        }
        openRow(pass, 0);
    });
}

// Handles the row at `index`, and each way out leads to the next one, so rows are opened strictly
// one after another and stored in the server's order.
void OwnHistoryRestore::openRow(const PassPtr& pass, int index)
{
    if (index >= pass->rows.size()) return storePage(pass);
    const IncomingMessageRow& row = pass->rows.at(index);
    // No peer is looked up for a row without cipher text, with no decryption at hand or with a
    // group epoch, since none of them uses a direct secret.
    if (!row.hasCipher() || !parts_.ports.decrypt || row.epoch) return openWith(pass, index, std::nullopt);
    // A direct text is opened with the secret of the two members.
    const QString conversation = row.conversationId;
    if (peers_.contains(conversation)) return openWith(pass, index, peers_.value(conversation));
    if (!parts_.kinds) return openWith(pass, index, std::nullopt);
    QPointer<OwnHistoryRestore> self(this);
    parts_.kinds->_getRecipientFromConversation(conversation, parts_.userId, [self, pass, index, conversation](std::optional<QString> peer) {
        if (!self) return;
        // A missing peer is remembered as well, so each conversation is looked up once, however
        // many of its messages follow.
        self->peers_.insert(conversation, peer);
        self->openWith(pass, index, peer);
    });
}

void OwnHistoryRestore::openWith(const PassPtr& pass, int index, const std::optional<QString>& peer)
{
    const IncomingMessageRow& row = pass->rows.at(index);
    const std::optional<sql::DateTime> created = IncomingMessageRow::instantOf(row.createdAtText);
    if (!created) return openRow(pass, index + 1);
    auto message = std::make_shared<ChatMessage>(ownMessageOf(row, *created));
    // Shared ending of all the branches below. The message is held by pointer because decryption
    // fills in its content later, before this appends it.
    const auto stored = [this, pass, index, message, created] {
        pass->messages.append({*message, *created});
        openRow(pass, index + 1);
    };
    if (!row.hasCipher() || !parts_.ports.decrypt) return stored();
    const bool group = row.epoch.has_value();
    // Without the other member there is no secret to try. The message is stored with the
    // unreadable text, so its place in the conversation is kept.
    if (!group && !peer) {
        ++pass->unreadable;
        message->content = unreadableMessageText();
        return stored();
    }
    // A group message is opened by its sender's id and epoch. For a direct one the sender is this
    // user, so the other member is named instead.
    const IncomingDecryption request{row.body(), row.conversationId, group ? row.senderId : *peer, row.epoch};
    parts_.ports.decrypt(request, this, [pass, message, group, stored](const CryptoOutcome<QString>& outcome) {
        if (outcome.ok()) {
            message->content = *outcome.value;
        } else {
            // A group's key may still come (the stale retry opens it then);
            // the secret of an earlier device key of this user never comes back.
            ++pass->unreadable;
            message->content = group ? DatabaseService::encryptedPlaceholder : unreadableMessageText();
        }
        stored();
    });
}

void OwnHistoryRestore::storePage(const PassPtr& pass)
{
    const auto next = [this, pass] {
        // Taken from the last row received, not the last one kept. If the final rows of a page
        // were filtered out, a cursor from the kept ones would fetch them again.
        const QJsonObject last = pass->page.last().toObject();
        pass->cursor = BackfillCursor{ownRowText(last, "created_at"), ownRowText(last, "id"), false};
        {
            // Locked in its own scope, because `forget` below takes the same lock.
            QMutexLocker guard(&MessageSequence::preferencesLock());
            QSettings().setValue(progressKey(parts_.userId), pass->cursor.stored());
        }
        // A page that is not full is the last, so the cursor is removed and the restore is no
        // longer due. A full one may have been the last too; the next read then comes back empty.
        if (pass->page.size() < kPageSize) {
            forget(parts_.userId);
            Logger::info(QStringLiteral("SYNC: own messages restored"));
            return end(pass);
        }
        readPage(pass);
    };
    // Has to come before `next`, which reads the page's last row.
    if (pass->page.isEmpty()) {
        forget(parts_.userId);
        return end(pass);
    }
    // All rows were filtered out: nothing to store, but the cursor must still move past them.
    if (pass->messages.isEmpty()) return next();
    DatabaseService store(parts_.database, [] { return std::optional<QString>(); });
    whenDone(store.insertMessagesIfNew(pass->messages), this, [this, pass, next](QFuture<DatabaseService::StoredPage> done) {
        try {
            const DatabaseService::StoredPage page = done.result();
            Logger::info(QStringLiteral("SYNC: %1 own messages restored, %2 not readable here")
                             .arg(page.stored.count(true)).arg(pass->unreadable));
        } catch (const std::exception& error) {
            // Read again by the next call, from where the last page stood.
            Logger::warning(QStringLiteral("SYNC: own messages not stored: ") + QString::fromUtf8(error.what()));
            return end(pass);
        }
        // The count is logged for each stored page, so it starts again at zero.
        pass->unreadable = 0;
        next();
    });
}

void OwnHistoryRestore::end(const PassPtr& pass)
{
    // Cleared before the promise finishes, so a continuation that calls `restore` starts a new run
    // and does not join the one just ended.
    ongoing_.reset();
    pass->promise->finish();
}

}  // namespace orvo::chat
