/*
 * Keeps texts that could not be stored as messages in a table of the chat file and, on recovery,
 * turns one user's entries into failed rows. Recovery first moves that user's elements out of the
 * preferences, then lists the table oldest first and walks the list one element at a time. The
 * steps call each other through asynchronous answers and share one Recovery object. An entry is
 * removed once its row is stored or found, or its id is unusable; after an error it stays for a
 * later pass. Database, settings and service are held by reference or pointer and have to outlive
 * the work started here.
 */
#include "chat/services/pending_message_queue.h"

#include "base/sqlite/transaction.h"
#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/database/tables/queues_tables.h"
#include "chat/services/database_service.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QSettings>

#include <memory>
#include <utility>

namespace orvo::chat {

namespace {

// One recovery pass over the queue, element after element.
struct Recovery {
    // Held by reference across the asynchronous steps, so the service has to outlive the pass.
    DatabaseService& data;
    QString userId;
    QPointer<QObject> context;
    QJsonArray elements;
    // Elements of this user left in the table after an error; it only chooses the closing log
    // line.
    int kept = 0;
    // Index of the first element not started yet. It moves on before the element is worked on, so
    // a failing one is not tried again in this pass.
    qsizetype next = 0;
    // Holds a shared pointer to this same object, a cycle that recoverNext() breaks when it takes
    // the function out to call it.
    std::function<void()> done;
};

// The element is done with: its entry leaves the table by its own key, so an
// element saved while the recovery ran stays.
void forget(const std::shared_ptr<Recovery>& run, const QString& messageId)
{
    // Nothing waits for this removal. If it fails, the entry stays, and the next recovery comes to
    // the same verdict and tries the removal again.
    run->data.database()
        .run([messageId](ChatDatabaseBase& db) { (void)db.pendingMessageQueue().deleteByKey(messageId); })
        .onFailed([messageId](const std::exception& error) {
            Logger::error(QStringLiteral("RECOVERY: Could not remove ") + messageId + QStringLiteral(" from the queue: ") +
                          QString::fromUtf8(error.what()));
        });
}

// A missing media path becomes a JSON null, which storeFailedRow() tells from a path by
// isString(). The time keeps its milliseconds, in the ISO form that function parses.
QJsonObject elementOf(const PendingQueueEntry& entry)
{
    return QJsonObject{{QStringLiteral("messageId"), entry.messageId},
                       {QStringLiteral("conversationId"), entry.conversationId},
                       {QStringLiteral("type"), entry.type},
                       {QStringLiteral("content"), entry.content},
                       {QStringLiteral("mediaPath"), entry.mediaPath ? QJsonValue(*entry.mediaPath) : QJsonValue()},
                       {QStringLiteral("senderId"), entry.senderId},
                       {QStringLiteral("timestamp"), entry.queuedAt.toQDateTime().toString(Qt::ISODateWithMs)}};
}

void recoverNext(const std::shared_ptr<Recovery>& run);

// Touches nothing in the table: the entry is still there for the next recovery, and one bad
// element does not end the pass for those behind it.
void keepAndGoOn(const std::shared_ptr<Recovery>& run, const QJsonObject& element, const QString& error)
{
    Logger::error(QStringLiteral("RECOVERY: Failed to recover message ") +
                  element.value(QStringLiteral("messageId")).toString() + QStringLiteral(": ") + error);
    ++run->kept;
    recoverNext(run);
}

// Works in two asynchronous steps: the local chat of the conversation first, as the row needs its
// id, then the row itself. A failure on the way leads to keepAndGoOn(), a success to
// recoverNext().
void storeFailedRow(const std::shared_ptr<Recovery>& run, const QJsonObject& element)
{
    const QString id = element.value(QStringLiteral("messageId")).toString();
    const QString conversation = element.value(QStringLiteral("conversationId")).toString();
    QFuture<Chat> chat;
    // The call may throw before it returns a future; uncaught, that would cut the chain and the
    // pass would never reach done.
    try {
        chat = run->data.getOrCreateChatForConversation(conversation, run->userId);
    } catch (const std::exception& error) {
        return keepAndGoOn(run, element, QString::fromUtf8(error.what()));
    }
    whenDone(chat, run->context, [run, element, id](QFuture<Chat> made) {
        try {
            // result() rethrows what made the chat fail, and the catch below turns that into a
            // kept element.
            const Chat local = made.result();
            const QDateTime queued = QDateTime::fromString(element.value(QStringLiteral("timestamp")).toString(),
                                                           Qt::ISODateWithMs);
            // An absent type gets its default here, one stored as an empty string gets it in the
            // call below; both end as "text".
            const QString type = element.value(QStringLiteral("type")).toString(QStringLiteral("text"));
            const QJsonValue media = element.value(QStringLiteral("mediaPath"));
            // The row keeps the time of queueing as its creation time, or the present when that
            // time cannot be parsed, while its sequence number is taken now. Elements run strictly
            // one after the other, so the numbers are asked for in queue order.
            const MessagesCompanion row = PendingMessageQueue::failedRow(
                id, local.id, run->userId, type.isEmpty() ? QStringLiteral("text") : type,
                element.value(QStringLiteral("content")).toString(),
                media.isString() ? std::optional(media.toString()) : std::nullopt,
                queued.isValid() ? sql::DateTime::fromQDateTime(queued) : sql::DateTime::currentDateTime(),
                run->data.getNextSequenceNumber());
            whenDone(MessageQueries(run->data.database()).sendMessage(row), run->context,
                     [run, element, id](QFuture<QString> stored) {
                         try {
                             // The future is finished already, so this does not block; it is
                             // called because it rethrows a stored exception.
                             stored.waitForFinished();
                             Logger::info(QStringLiteral("RECOVERY: Recovered message ") + id +
                                          QStringLiteral(" as failed — user can retry"));
                             // Only after the row is stored: removed earlier, the text would be
                             // lost if the process ended in between.
                             forget(run, id);
                             recoverNext(run);
                         } catch (const std::exception& error) {
                             keepAndGoOn(run, element, QString::fromUtf8(error.what()));
                         }
                     });
        } catch (const std::exception& error) {
            keepAndGoOn(run, element, QString::fromUtf8(error.what()));
        }
    });
}

// Starts at most one lookup, whose callbacks call this again, so one element is in work at a time.
// For a queue of our "a", another user's "b" and our "temp_1", "a" is looked up and stored, "b" is
// skipped, "temp_1" is removed, and the fourth call runs done.
void recoverNext(const std::shared_ptr<Recovery>& run)
{
    // Taking the function out leaves run->done empty, so the closure dies after the call and lets
    // go of the run; called in place, the two would keep each other alive.
    if (run->next >= run->elements.size()) return std::exchange(run->done, {})();
    const QJsonObject element = run->elements.at(run->next++).toObject();
    const QString id = element.value(QStringLiteral("messageId")).toString();
    // Another user's text waits for that user; an element without a sender
    // (an older queue) cannot be told apart and is left as it is.
    if (element.value(QStringLiteral("senderId")).toString() != run->userId) return recoverNext(run);
    // Comes after the sender check, so another user's entries are not purged here. The entry goes
    // with its text, and no row is made for it.
    if (id.isEmpty() || id.startsWith(QLatin1String("temp_"))) {
        Logger::info(QStringLiteral("RECOVERY: Purging zombie temp message ") + id +
                     QStringLiteral(" — invalid ID, will never succeed"));
        forget(run, id);
        return recoverNext(run);
    }
    // A row with this id may exist already, for instance when an earlier pass stored it and the
    // process ended before the entry was removed. The lookup lets a pass be repeated without
    // storing the message twice.
    whenDone(run->data.getMessageById(id), run->context, [run, element, id](QFuture<std::optional<Message>> found) {
        try {
            if (found.result()) {
                Logger::info(QStringLiteral("RECOVERY: Message ") + id + QStringLiteral(" already in DB — removing from queue"));
                forget(run, id);
                return recoverNext(run);
            }
        } catch (const std::exception& error) {
            // Without an answer it is unknown whether the row exists, so nothing is written.
            return keepAndGoOn(run, element, QString::fromUtf8(error.what()));
        }
        storeFailedRow(run, element);
    });
}

}  // namespace

MessagesCompanion PendingMessageQueue::failedRow(const QString& messageId, const QString& chatId,
                                                 const QString& senderId, const QString& type, const QString& content,
                                                 const std::optional<QString>& mediaPath,
                                                 const sql::DateTime& createdAt, qint64 sequenceNumber)
{
    MessagesCompanion row = MessagesCompanion::insert(messageId, chatId, senderId, type, QStringLiteral("failed"),
                                                      QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
    row.content = std::optional<QString>(content);
    if (mediaPath) row.mediaPath = mediaPath;
    row.isForwarded = false;
    row.forwardCount = 0;
    for (auto* flag : {&row.isEdited, &row.isDeleted, &row.deletedForEveryone, &row.isStarred, &row.isSystemMessage})
        *flag = false;
    // The two times differ for a recovered text: created when it was queued, updated now.
    row.createdAt = createdAt;
    row.updatedAt = sql::DateTime::currentDateTime();
    row.sequenceNumber = sequenceNumber;
    return row;
}

// Takes the database rather than the queue object, so the continuation in recover() can call it
// without holding `this`.
static QFuture<QJsonArray> listElements(ChatDatabase& database)
{
    return database.run([](ChatDatabaseBase& db) {
        QJsonArray list;
        // julianday() orders by the instant instead of the stored text, and rowid settles equal
        // instants. Entries of all users are listed; recoverNext() does the filtering.
        for (const PendingQueueEntry& entry :
             db.pendingMessageQueue().select(QStringLiteral("ORDER BY julianday(\"queued_at\"), \"rowid\"")))
            list.append(elementOf(entry));
        return list;
    });
}

QFuture<QJsonArray> PendingMessageQueue::elements() const { return listElements(database_); }

void PendingMessageQueue::save(const QString& content, const QString& conversationId, const QString& messageId,
                               const QString& type, const QString& senderId, const std::optional<QString>& mediaPath)
{
    PendingMessageQueueCompanion entry = PendingMessageQueueCompanion::insert(messageId, conversationId, senderId, content);
    entry.type = type;
    entry.mediaPath = mediaPath;
    entry.queuedAt = sql::DateTime::currentDateTime();
    // Saving the same message id again replaces the waiting entry, and its new queue time moves it
    // to the end of the order.
    database_
        .run([entry](ChatDatabaseBase& db) {
            (void)db.pendingMessageQueue().insertOrReplace(entry);
            return db.connection().queryValue("SELECT COUNT(*) FROM pending_message_queue")->integer();
        })
        .then([messageId](qint64 total) {
            Logger::info(QStringLiteral("LAST RESORT: Message %1 saved to pending queue (%2 total)").arg(messageId).arg(total));
        })
        .onFailed([](const std::exception& error) {
            Logger::error(QStringLiteral("LAST RESORT: Failed to save to pending queue: ") + QString::fromUtf8(error.what()));
        });
}

// Splits the stored list by sender. recover() turns away an empty user id beforehand, so an
// element without a sender never matches: with elements of u1, u2 and no sender, a call for u1
// moves one and writes the other two back.
QFuture<void> PendingMessageQueue::adoptPreferences(const QString& userId)
{
    const QJsonDocument document = QJsonDocument::fromJson(preferences_.value(QLatin1String(kKey)).toString().toUtf8());
    const QJsonArray stored = document.isArray() ? document.array() : QJsonArray{};
    std::vector<PendingMessageQueueCompanion> mine;
    QJsonArray others;
    for (const QJsonValue& value : stored) {
        const QJsonObject element = value.toObject();
        if (element.value(QStringLiteral("senderId")).toString() != userId) {
            others.append(element);
            continue;
        }
        PendingMessageQueueCompanion entry = PendingMessageQueueCompanion::insert(
            element.value(QStringLiteral("messageId")).toString(), element.value(QStringLiteral("conversationId")).toString(),
            userId, element.value(QStringLiteral("content")).toString());
        entry.type = element.value(QStringLiteral("type")).toString(QStringLiteral("text"));
        const QJsonValue media = element.value(QStringLiteral("mediaPath"));
        entry.mediaPath = media.isString() ? std::optional(media.toString()) : std::nullopt;
        const QDateTime queued = QDateTime::fromString(element.value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs);
        entry.queuedAt = queued.isValid() ? sql::DateTime::fromQDateTime(queued) : sql::DateTime::currentDateTime();
        mine.push_back(std::move(entry));
    }
    // Nothing of this user, or no readable array: the preference stays as it is.
    if (mine.empty()) return QtFuture::makeReadyFuture();
    const int count = int(mine.size());
    QSettings* preferences = &preferences_;
    // The preference is rewritten only once the chat file holds the elements.
    return database_
        .run([mine](ChatDatabaseBase& db) {
            // One transaction for the batch, so a failure part way does not commit half of it. If
            // the process ends after the commit but before the preference is rewritten, the same
            // elements come again and replace their entries instead of doubling them.
            sql::Transaction tx(db.connection());
            for (const PendingMessageQueueCompanion& entry : mine) (void)db.pendingMessageQueue().insertOrReplace(entry);
            tx.commit();
        })
        .then(QCoreApplication::instance(), [preferences, others, count] {
            if (others.isEmpty()) preferences->remove(QLatin1String(kKey));
            else preferences->setValue(QLatin1String(kKey), QString::fromUtf8(QJsonDocument(others).toJson(QJsonDocument::Compact)));
            preferences->sync();
            Logger::info(QStringLiteral("RECOVERY: Moved %1 queued messages from the preferences into the chat file").arg(count));
        })
        .onFailed([](const std::exception& error) {
            // The failure ends here, so recover() still goes on to the entries already in the
            // table.
            Logger::error(QStringLiteral("RECOVERY: Queued messages left in the preferences: ") + QString::fromUtf8(error.what()));
        });
}

QFuture<void> PendingMessageQueue::recover(DatabaseService& data, const QString& userId, QObject* context)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    if (userId.isEmpty()) {
        Logger::warning(QStringLiteral("RECOVERY: No user ID available — will retry on next launch"));
        promise->finish();
        return future;
    }
    QPointer<QObject> guard(context);
    // The continuation takes the future itself, so it runs whatever became of the move; unwrap()
    // turns the nested future into one of the list.
    const QFuture<QJsonArray> listed =
        adoptPreferences(userId).then([database = &database_](QFuture<void>) { return listElements(*database); }).unwrap();
    whenDone(listed, context, [&data, userId, guard, promise](QFuture<QJsonArray> done) {
        QJsonArray queue;
        try {
            queue = done.result();
        } catch (const std::exception& error) {
            // The list stays empty, so an unreadable table ends the pass as an empty one does, and
            // the caller gets a finished future instead of an exception.
            Logger::error(QStringLiteral("RECOVERY: Pending queue unreadable: ") + QString::fromUtf8(error.what()));
        }
        if (queue.isEmpty()) return promise->finish();
        Logger::info(QStringLiteral("RECOVERY: Found %1 messages in pending queue").arg(queue.size()));
        auto run = std::make_shared<Recovery>(Recovery{data, userId, guard, queue, 0, 0, {}});
        // Runs once, after the last element. Skipped entries of other users are not in `kept`, so
        // the success line speaks of this user's elements alone.
        run->done = [run, promise] {
            if (run->kept > 0)
                Logger::warning(QStringLiteral("RECOVERY: %1 messages still in queue — will retry next launch").arg(run->kept));
            else
                Logger::info(QStringLiteral("RECOVERY: All pending messages recovered successfully"));
            promise->finish();
        };
        recoverNext(run);
    });
    return future;
}

}  // namespace orvo::chat
