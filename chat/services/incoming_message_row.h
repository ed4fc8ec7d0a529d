// One row of the backend's `messages` table as the receiving side reads it:
// the keys it uses, in the forms senders write them, and the small decisions
// made from the row alone (wiped rows, media kinds, where the media object
// lives, server times, status order). Pure; no thread of its own.
#pragma once

#include "chat/crypto/encrypted_data.h"
#include "chat/database/message_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace orvo::sql {
class DateTime;
}  // namespace orvo::sql

namespace orvo::chat {

struct ChatMessage;

struct IncomingMessageRow {
    QString id;
    QString conversationId;
    QString senderId;
    QString createdAtText;
    QString kind;          // "type", else "message_type", else "text"
    QString content;
    bool isEncrypted = false;
    QString ciphertext;
    std::optional<QVariantMap> metadata;  // "iv" and optional "authTag"
    bool metadataRecovered = false;       // built from "iv"/"auth_tag" outside the metadata
    std::optional<int> epoch;             // present: a group message
    QString encryptedReplyPreview;
    std::optional<QVariantMap> replyMetadata;
    QJsonObject raw;

    // Fails with a clear error when a required key is not text.
    [[nodiscard]] static IncomingMessageRow read(const QJsonObject& row);

    [[nodiscard]] bool isReaction() const { return kind == QLatin1String("reaction"); }
    [[nodiscard]] bool isSystem() const { return kind == QLatin1String("system"); }
    [[nodiscard]] bool hasCipher() const { return isEncrypted && !ciphertext.isEmpty() && metadata.has_value(); }
    // "media_url", else "media_path"; empty when neither is text.
    [[nodiscard]] QString storagePath() const;
    // Not a reaction or system row, and nothing to show: no text, no ciphertext, no media.
    [[nodiscard]] bool isWiped() const;
    // The sealed text: a media row's caption has an IV of its own ("captionIv"), the file the row's "iv".
    [[nodiscard]] EncryptedData body() const;
    // A document's name sealed as "<ciphertext>:<iv>:<tag>"; none when it is not in that form.
    [[nodiscard]] std::optional<EncryptedData> sealedFilename() const;
    [[nodiscard]] std::optional<EncryptedData> replyPreview() const;
    // Its sender answered a failure report that it cannot seal it again (the
    // keys it was sealed between are gone, its media file is gone, or its
    // attempts are spent): the metadata's "resealRefused" is true. A later
    // rewrite drops the mark.
    [[nodiscard]] bool resealRefused() const { return refusedIn(raw); }
    [[nodiscard]] static bool refusedIn(const QJsonObject& row);
    static const QString kResealRefused;
    // The created time, leniently; none when it does not parse.
    [[nodiscard]] std::optional<QDateTime> createdAtUtc() const;
    // The server's time texts (with an offset, often microseconds) as instants.
    [[nodiscard]] static std::optional<sql::DateTime> instantOf(const QString& text);
    // The instant of "YYYY-MM-DDTHH:MM:SS", up to three digits of fraction, then
    // "Z" or "+HH:MM" (the server's form), in milliseconds since the epoch,
    // read without a date-time parser; nothing for any other form.
    [[nodiscard]] static std::optional<qint64> zonedIsoMs(QStringView text);

    // "voice", "audio", "image", "video", "document", "sticker" ("gif" is none).
    [[nodiscard]] static bool isMediaKind(const QString& kind);
    [[nodiscard]] static MessageType messageTypeOf(const QString& kind);
    // A number as an integer (truncated); none for anything else.
    [[nodiscard]] static std::optional<qint64> integerOf(const QJsonValue& value);
    // A text that is not empty; none otherwise.
    [[nodiscard]] static std::optional<QString> textOrNone(const QJsonObject& row, const char* key);
    // A JSON object, or a text holding one; none otherwise.
    [[nodiscard]] static std::optional<QVariantMap> metadataOf(const QJsonValue& value);

    // The local message this row stands for, as both the receive path and the
    // restore of own history store it: ids, kind and media fields, the reply
    // id, forward and edit marks, the announcement flag, reactions and seal,
    // the content and a document's name as the row holds them (still sealed).
    // The caller puts in what it opened, the status and the download state.
    [[nodiscard]] ChatMessage toChatMessage(const sql::DateTime& created) const;
};

// Shared helpers of the message service's senders and receivers.
class MessageServiceHelpers {
public:
    // "encrypted_<kind>_messages/<sender>/<id>.enc" in `media_files`; none for other kinds.
    [[nodiscard]] static std::optional<QString> _mediaStorageBucketPath(const QString& messageId,
                                                                       const QString& messageType,
                                                                       const QString& senderId);
    // Null, blank and "null" in any case give none; a text parses as ISO-8601, in UTC.
    [[nodiscard]] static std::optional<QDateTime> _parsePostgresTimestamptzForStorage(const QJsonValue& value);
    // Whether the server's status ranks above the local one.
    [[nodiscard]] static bool _shouldUpdateLocalStatus(const QString& localStatus, const QString& serverStatus);
    // Whether `mediaUrl` names a public object of this backend's `media_files`
    // bucket (the only objects an incoming message may make us download).
    [[nodiscard]] static bool isOwnMediaObject(const QString& mediaUrl, const QUrl& backendUrl);
};

}  // namespace orvo::chat
