// A message as the receiving code makes it from the backend's messages row,
// before the data service stores it; with the readers of the server's edit and
// forward metadata, whose flags arrive in several spellings.
#pragma once

#include "chat/database/message_type.h"

#include "base/sqlite/date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace orvo::chat {

// State of a media download decided on receipt.
enum class DownloadStatus { pending, downloading, paused, completed, failed, cancelled };
[[nodiscard]] QString downloadStatusName(DownloadStatus status);

struct ChatMessage {
    QString id;
    QString conversationId;
    QString senderId;
    QString content;
    MessageType messageType;
    sql::DateTime createdAt;
    sql::DateTime updatedAt;
    std::optional<QString> mediaPath;
    std::optional<qint64> mediaDuration;
    std::optional<qint64> mediaSize;
    std::optional<QString> waveformData;
    std::optional<QString> originalFilename;
    std::optional<QString> thumbnailPath;
    std::optional<QString> videoDimensions;
    std::optional<QString> replyToMessageId;
    std::optional<QString> replyPreview;
    bool isForwarded = false;
    std::optional<QString> forwardedFrom;
    qint64 forwardCount = 0;
    bool isEdited = false;
    std::optional<sql::DateTime> editedAt;
    bool isAnnouncement = false;
    std::optional<QString> reactions;
    bool isEncrypted = false;
    std::optional<QString> encryptedContent;
    std::optional<QVariantMap> encryptionMetadata;
    std::optional<DownloadStatus> downloadStatus;
    std::optional<double> downloadProgress;
    std::optional<sql::DateTime> downloadStartedAt;
    std::optional<QString> systemMessageType;
    // Stored as given; none: "delivered" (a message received here).
    std::optional<QString> status;

    struct EditMetadata {
        std::optional<sql::DateTime> editedAt;
        bool isEdited = false;
    };
    struct ForwardMetadata {
        qint64 forwardCount = 0;
        std::optional<QString> forwardedFrom;
        bool isForwarded = false;
    };

    // "is_edited" and "edited_at" of a server row, each as found.
    [[nodiscard]] static EditMetadata editMetadataFromServerMap(const QVariantMap& row);
    // "forward_count", "forwarded_from" and "is_forwarded" of a server row.
    [[nodiscard]] static ForwardMetadata forwardMetadataFromServerMap(const QVariantMap& row);
    // Exactly "conversation_id", "sender_id", "content" and "message_type".
    [[nodiscard]] QJsonObject toJson() const;

    // A server flag is true only as the boolean true, the integer 1, "true" or "1".
    [[nodiscard]] static bool serverFlag(const QVariant& value);
    // An ISO-8601 text, keeping its zone (UTC with "Z" or an offset, else
    // local); anything else is null.
    [[nodiscard]] static std::optional<sql::DateTime> _parseEditedAt(const QVariant& value);
    // Text as it is (empty: null), a map as compact JSON (null when JSON
    // cannot hold it), any other value as its plain text.
    [[nodiscard]] static std::optional<QString> _forwardedFromString(const QVariant& value);
};

}  // namespace orvo::chat
