// The parts of MessageUpdates its two source files share: a merge's state and
// the small readers of server rows. Internal to the updates.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include "chat/database/chat_message.h"
#include "chat/services/incoming_message_row.h"
#include "chat/utils/logger.h"

#include <QJsonObject>
#include <QPromise>

#include <memory>
#include <optional>

namespace orvo::chat {

namespace updates_detail {

inline const QString kUpdateLocked = QStringLiteral("\U0001F510 Message encrypted - refresh keys needed");
inline const QString kUpdateLockPrefix = QStringLiteral("\U0001F510");

template <class T>
inline std::shared_ptr<QPromise<T>> updatePromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <class T>
inline void updateGive(const std::shared_ptr<QPromise<T>>& promise, T value)
{
    promise->addResult(std::move(value));
    promise->finish();
}

inline void updateFail(const auto& promise, const std::exception& error)
{
    promise->setException(std::make_exception_ptr(std::runtime_error(error.what())));
    promise->finish();
}

inline QString updateText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

inline bool updateFlag(const QJsonValue& value) { return ChatMessage::serverFlag(value.toVariant()); }

inline std::optional<QVariantMap> metadataWithFallback(const QJsonObject& row)
{
    if (auto metadata = IncomingMessageRow::metadataOf(row.value(QStringLiteral("encryption_metadata")))) return metadata;
    const QString iv = !updateText(row, "iv").isEmpty() ? updateText(row, "iv") : updateText(row, "encryption_iv");
    if (iv.isEmpty()) return std::nullopt;
    QVariantMap built{{QStringLiteral("iv"), iv}};
    const QString tag = !updateText(row, "auth_tag").isEmpty() ? updateText(row, "auth_tag") : updateText(row, "authTag");
    if (!tag.isEmpty()) built.insert(QStringLiteral("authTag"), tag);
    return built;
}

inline std::optional<int> updateEpoch(const QJsonObject& row)
{
    const QJsonValue epoch = row.value(QStringLiteral("encryption_epoch"));
    if (!epoch.isDouble()) return std::nullopt;
    return int(epoch.toDouble());
}

// An update names the author and conversation the message was stored with;
// one that names others is not the message's own change and is not applied.
inline bool sameOrigin(const QJsonObject& row, const Message& local)
{
    if (updateText(row, "sender_id") == local.senderId && updateText(row, "conversation_id") == local.conversationId)
        return true;
    Logger::warning(QStringLiteral("⚠️ SERVER UPDATE: %1 names another sender or conversation than the stored message; ignored")
                        .arg(local.id));
    return false;
}

inline bool updateReadable(const std::optional<QString>& text)
{
    return text && !text->isEmpty() && !text->startsWith(kUpdateLockPrefix) && *text != kUpdateLocked;
}

// A merge's state, between the reads of one server row's update.
struct Merge {
    QJsonObject row;
    Message local;
    QString kind;
    bool changed = false;
    std::shared_ptr<QPromise<bool>> promise = updatePromise<bool>();
};

}  // namespace updates_detail

}  // namespace orvo::chat
