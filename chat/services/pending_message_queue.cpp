#include "chat/services/pending_message_queue.h"

#include "chat/database/message_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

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
    DatabaseService& data;
    QString userId;
    QPointer<QObject> context;
    QJsonArray elements;
    QJsonArray kept;
    qsizetype next = 0;
    std::function<void()> done;
};

void recoverNext(const std::shared_ptr<Recovery>& run);

void keepAndGoOn(const std::shared_ptr<Recovery>& run, const QJsonObject& element, const QString& error)
{
    Logger::error(QStringLiteral("RECOVERY: Failed to recover message ") +
                  element.value(QStringLiteral("messageId")).toString() + QStringLiteral(": ") + error);
    run->kept.append(element);
    recoverNext(run);
}

void storeFailedRow(const std::shared_ptr<Recovery>& run, const QJsonObject& element)
{
    const QString id = element.value(QStringLiteral("messageId")).toString();
    const QString conversation = element.value(QStringLiteral("conversationId")).toString();
    QFuture<Chat> chat;
    try {
        chat = run->data.getOrCreateChatForConversation(conversation, run->userId);
    } catch (const std::exception& error) {
        return keepAndGoOn(run, element, QString::fromUtf8(error.what()));
    }
    whenDone(chat, run->context, [run, element, id](QFuture<Chat> made) {
        try {
            const Chat local = made.result();
            const QDateTime queued = QDateTime::fromString(element.value(QStringLiteral("timestamp")).toString(),
                                                           Qt::ISODateWithMs);
            const QString type = element.value(QStringLiteral("type")).toString(QStringLiteral("text"));
            const QJsonValue media = element.value(QStringLiteral("mediaPath"));
            const MessagesCompanion row = PendingMessageQueue::failedRow(
                id, local.id, run->userId, type.isEmpty() ? QStringLiteral("text") : type,
                element.value(QStringLiteral("content")).toString(),
                media.isString() ? std::optional(media.toString()) : std::nullopt,
                queued.isValid() ? sql::DateTime::fromQDateTime(queued) : sql::DateTime::currentDateTime(),
                run->data.getNextSequenceNumber());
            whenDone(MessageQueries(run->data.database()).sendMessage(row), run->context,
                     [run, element, id](QFuture<QString> stored) {
                         try {
                             stored.waitForFinished();
                             Logger::info(QStringLiteral("RECOVERY: Recovered message ") + id +
                                          QStringLiteral(" as failed — user can retry"));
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

void recoverNext(const std::shared_ptr<Recovery>& run)
{
    if (run->next >= run->elements.size()) return std::exchange(run->done, {})();
    const QJsonObject element = run->elements.at(run->next++).toObject();
    const QString id = element.value(QStringLiteral("messageId")).toString();
    // Another user's text waits for that user; an element without a sender
    // (an older queue) cannot be told apart and is left as it is.
    if (element.value(QStringLiteral("senderId")).toString() != run->userId) {
        run->kept.append(element);
        return recoverNext(run);
    }
    if (id.isEmpty() || id.startsWith(QLatin1String("temp_"))) {
        Logger::info(QStringLiteral("RECOVERY: Purging zombie temp message ") + id +
                     QStringLiteral(" — invalid ID, will never succeed"));
        return recoverNext(run);
    }
    whenDone(run->data.getMessageById(id), run->context, [run, element, id](QFuture<std::optional<Message>> found) {
        try {
            if (found.result()) {
                Logger::info(QStringLiteral("RECOVERY: Message ") + id + QStringLiteral(" already in DB — removing from queue"));
                return recoverNext(run);
            }
        } catch (const std::exception& error) {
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
    row.createdAt = createdAt;
    row.updatedAt = sql::DateTime::currentDateTime();
    row.sequenceNumber = sequenceNumber;
    return row;
}

QJsonArray PendingMessageQueue::elements() const
{
    const QVariant stored = preferences_.value(QLatin1String(kKey));
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    return document.isArray() ? document.array() : QJsonArray{};
}

void PendingMessageQueue::write(const QJsonArray& elements)
{
    preferences_.setValue(QLatin1String(kKey), QString::fromUtf8(QJsonDocument(elements).toJson(QJsonDocument::Compact)));
    preferences_.sync();
}

void PendingMessageQueue::save(const QString& content, const QString& conversationId, const QString& messageId,
                               const QString& type, const QString& senderId, const std::optional<QString>& mediaPath)
{
    try {
        QJsonArray queue = elements();
        queue.append(QJsonObject{{QStringLiteral("messageId"), messageId},
                                 {QStringLiteral("conversationId"), conversationId},
                                 {QStringLiteral("type"), type},
                                 {QStringLiteral("content"), content},
                                 {QStringLiteral("mediaPath"), mediaPath ? QJsonValue(*mediaPath) : QJsonValue()},
                                 {QStringLiteral("senderId"), senderId},
                                 {QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}});
        write(queue);
        if (preferences_.status() != QSettings::NoError) throw std::runtime_error("preferences not writable");
        Logger::info(QStringLiteral("LAST RESORT: Message %1 saved to pending queue (%2 total)").arg(messageId).arg(queue.size()));
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("LAST RESORT: Failed to save to pending queue: ") + QString::fromUtf8(error.what()));
    }
}

QFuture<void> PendingMessageQueue::recover(DatabaseService& data, const QString& userId, QObject* context)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    const QJsonArray queue = elements();
    if (queue.isEmpty() || userId.isEmpty()) {
        if (!queue.isEmpty()) Logger::warning(QStringLiteral("RECOVERY: No user ID available — will retry on next launch"));
        promise->finish();
        return future;
    }
    Logger::info(QStringLiteral("RECOVERY: Found %1 messages in pending queue").arg(queue.size()));
    auto run = std::make_shared<Recovery>(Recovery{data, userId, context, queue, {}, 0, {}});
    run->done = [this, run, promise] {
        write(run->kept);
        if (!run->kept.isEmpty())
            Logger::warning(QStringLiteral("RECOVERY: %1 messages still in queue — will retry next launch").arg(run->kept.size()));
        else
            Logger::info(QStringLiteral("RECOVERY: All pending messages recovered successfully"));
        promise->finish();
    };
    recoverNext(run);
    return future;
}

}  // namespace orvo::chat
