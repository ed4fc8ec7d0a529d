// What the receive path needs from outside the message service's thread: the
// decryption (device and group keys live with the backend client on the UI
// thread), bounded backend queries, the local chat built from the server's
// membership, the status procedure, and the notification, download and avatar
// services. Every answer comes back on the caller's thread through its context
// object and is dropped when that object is gone. Tests hand fakes.
#pragma once

#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/crypto/crypto_outcome.h"
#include "chat/crypto/encrypted_data.h"
#include "chat/database/chat_message.h"
#include "chat/services/status_rpc.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvo::chat {

struct IncomingDecryption {
    EncryptedData data;
    QString conversationId;
    QString senderId;
    std::optional<int> epoch;  // a group message: its key epoch
};

struct IncomingNotification {
    QString conversationId;
    QString body;
    QString messageId;
    QString senderId;
    QString senderName;
    bool isSystemMessage = false;
    bool isMention = false;
    bool isAnnouncement = false;
};

struct IncomingDownload {
    QVariantMap metadata;
    QString storagePath;
    QString messageId;
    QString typeName;
    std::optional<qint64> sizeBytes;
};

struct IncomingMessagePorts {
    template <class T>
    using Reply = std::function<void(const T&)>;

    std::function<void(const IncomingDecryption& request, QObject* context, Reply<CryptoOutcome<QString>> done)> decrypt;
    // Many at once: the keys found once each, the bodies opened off the keys'
    // thread; the outcomes in the order asked. Optional: without it each row asks `decrypt`.
    std::function<void(const QList<IncomingDecryption>& requests, QObject* context,
                       Reply<QList<CryptoOutcome<QString>>> done)>
        decryptMany;
    std::function<void(const QString& label, const backend::RestQuery& query, int attempts, int timeoutMs,
                       QObject* context, Reply<backend::QueryResult> done)>
        query;
    // The local chat of the conversation, made from the server's membership; an error text or empty.
    // `group`: the message is sealed with a group key.
    std::function<void(const QString& conversationId, const QString& senderId, bool group, QObject* context, Reply<QString> done)>
        ensureChat;
    std::function<void(const QString& conversationId)> syncGroupParticipants;
    // The group's name and picture read again from the server: a rename was told.
    std::function<void(const QString& conversationId)> refreshGroupMetadata;
    StatusBatchSender sendStatuses;
    // The shown notification's id, when the service gives one.
    std::function<std::optional<qint64>(const IncomingNotification& notification)> notify;
    // Optional: a page of the sync's notifications at once, in order (else `notify` each).
    std::function<void(const QList<IncomingNotification>& notifications)> notifyMany;
    // The started task's id; none when it did not start.
    std::function<std::optional<QString>(const IncomingDownload& download)> startDownload;
    std::function<void(const QString& userId)> syncAvatar;
    // Whether a backfill runs.
    std::function<bool()> isSyncing;
    std::function<bool()> moduleInitialized;
    // Each stored incoming message, once (the facade's received-messages stream).
    std::function<void(const QJsonObject& message)> announce;
    // Optional: a sync page's stored messages at once, in order, with their
    // ids; their JSON is made where they are heard (else `announce` each).
    std::function<void(const QList<std::pair<QString, ChatMessage>>& messages)> announceMany;
    // Where this backend's public media objects live.
    QUrl backendUrl;
    // Between failed group decryption attempts.
    int groupRetryPauseMs = 450;
    // Whether a body that stays unreadable is stored locked; false: only reported.
    bool keepUndecryptable = true;
    // The first pause before bodies that did not open only because the keys
    // could not be read (a locked keyring) are tried again; it doubles to 5 min.
    int keysRetryFirstMs = 5000;
};

}  // namespace orvo::chat
