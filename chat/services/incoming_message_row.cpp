/*
 * Turns a message row from the server's JSON into checked fields, and those into the values that
 * decryption, storage and download work with. read() comes first: it fills the fields, keeps the
 * whole row in `raw` and throws std::invalid_argument for a row that cannot be used. The const
 * methods then derive sealed texts, addresses, times and the stored message from these fields
 * without changing them. Optional values of the wrong type mostly become empty or none instead of
 * an error. The MessageServiceHelpers functions at the end hold rules for storage paths,
 * timestamps, status order and media addresses.
 */
#include "chat/services/incoming_message_row.h"

#include "chat/crypto/crypto_primitives.h"
#include "chat/database/chat_message.h"

#include <QDate>
#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace orvo::chat {

namespace {

// A missing key, null and a number all read as empty text, so callers cannot tell absent from
// empty.
QString textOf(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Throws where textOf would give an empty text. Only the type is checked: an empty string passes.
QString requiredText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (!value.isString()) throw std::invalid_argument(std::string("message row without text \"") + key + "\"");
    return value.toString();
}

// The fallback is also taken when the first key is there but empty.
QString firstText(const QJsonObject& row, const char* key, const char* fallback)
{
    const QString first = textOf(row, key);
    return first.isEmpty() ? textOf(row, fallback) : first;
}

// Tries Qt's two ISO forms before repairing the text, so a well-formed time is not altered. A text
// without a zone is read by Qt as local time, and the result is in UTC.
std::optional<QDateTime> lenientTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid()) time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!time.isValid()) {
        // PostgreSQL's own form: "2026-01-02 10:00:00+02" (space, hour-only offset).
        QString fixed = text.trimmed();
        // Index 10 is the place right after "2026-01-02", where ISO wants a T.
        if (fixed.size() > 10 && fixed.at(10) == QLatin1Char(' ')) fixed[10] = QLatin1Char('T');
        // A sign third from the end marks an offset of hours only: "+02" becomes "+02:00". A full
        // "+02:00" has a colon there and stays as it is.
        if (fixed.size() >= 3 && (fixed.at(fixed.size() - 3) == QLatin1Char('+') || fixed.at(fixed.size() - 3) == QLatin1Char('-')))
            fixed += QStringLiteral(":00");
        time = QDateTime::fromString(fixed, Qt::ISODateWithMs);
    }
    if (!time.isValid()) return std::nullopt;
    return time.toUTC();
}

}  // namespace

// Gives none for anything but a JSON number, so the text "12" is refused. A fraction is cut toward
// zero: 12.7 gives 12.
std::optional<qint64> IncomingMessageRow::integerOf(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    // Whole numbers arrive exact; a number past the 64-bit range (the largest
    // bigint reads as 2^63) is no size or length at all.
    const QVariant exact = value.toVariant();
    if (exact.typeId() == QMetaType::LongLong) return exact.toLongLong();
    const double number = value.toDouble();
    // The bound lies a little below 2^63 (about 9.22e18), because casting a double outside the
    // 64-bit range is undefined behaviour.
    if (!std::isfinite(number) || std::fabs(number) >= 9.0e18) return std::nullopt;
    return qint64(number);
}

std::optional<QString> IncomingMessageRow::textOrNone(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
    return value.toString();
}

const QString IncomingMessageRow::kResealRefused = QStringLiteral("resealRefused");

// The type is tested before the value because QVariant would also turn a number or most texts into
// true. Only a real JSON true counts as refused.
bool IncomingMessageRow::refusedIn(const QJsonObject& row)
{
    const std::optional<QVariantMap> metadata = metadataOf(row.value(QStringLiteral("encryption_metadata")));
    return metadata && metadata->value(kResealRefused).typeId() == QMetaType::Bool && metadata->value(kResealRefused).toBool();
}

// Takes an object, or a text that holds one. Broken JSON and arrays give none, just like a missing
// value.
std::optional<QVariantMap> IncomingMessageRow::metadataOf(const QJsonValue& value)
{
    if (value.isObject()) return value.toObject().toVariantMap();
    if (!value.isString() || value.toString().trimmed().isEmpty()) return std::nullopt;
    const QJsonDocument decoded = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!decoded.isObject()) return std::nullopt;
    return decoded.object().toVariantMap();
}

// Throws when the id, sender, conversation or creation time is no text, or when metadata is there
// without a text "iv". Other flaws only leave their field empty. The time is kept as text and
// parsed later, so an unreadable one does not fail here.
IncomingMessageRow IncomingMessageRow::read(const QJsonObject& row)
{
    IncomingMessageRow r;
    r.raw = row;
    r.id = requiredText(row, "id");
    r.senderId = requiredText(row, "sender_id");
    r.conversationId = requiredText(row, "conversation_id");
    r.createdAtText = requiredText(row, "created_at");
    // A text under "type" wins over "message_type", even an empty one; with neither, the row is
    // plain text.
    r.kind = row.value(QStringLiteral("type")).isString()           ? textOf(row, "type")
             : row.value(QStringLiteral("message_type")).isString() ? textOf(row, "message_type")
                                                                    : QStringLiteral("text");
    r.content = textOf(row, "content");
    // Only a JSON true counts; 1 or "true" leaves the row unencrypted.
    r.isEncrypted = row.value(QStringLiteral("is_encrypted")) == QJsonValue(true);
    r.ciphertext = textOf(row, "encrypted_content");
    r.metadata = metadataOf(row.value(QStringLiteral("encryption_metadata")));
    // An encrypted row without a metadata object may carry its IV and tag in columns of their own,
    // each under one of two names. The map is rebuilt from them and marked as recovered. Without
    // an IV it stays absent, which is not an error here.
    if (!r.metadata && r.isEncrypted && !r.ciphertext.isEmpty()) {
        const QString iv = firstText(row, "iv", "encryption_iv");
        const QString tag = firstText(row, "auth_tag", "authTag");
        if (!iv.isEmpty()) {
            QVariantMap built{{QStringLiteral("iv"), iv}};
            if (!tag.isEmpty()) built.insert(QStringLiteral("authTag"), tag);
            r.metadata = built;
            r.metadataRecovered = true;
        }
    }
    // Runs after the recovery, so from here on metadata that is present has an "iv" of type text,
    // though it may be empty. The reply's metadata gets no such check.
    if (r.metadata && r.metadata->value(QStringLiteral("iv")).typeId() != QMetaType::QString)
        throw std::invalid_argument("encryption metadata without a text \"iv\"");
    const QJsonValue epoch = row.value(QStringLiteral("encryption_epoch"));
    // The sender writes it: a value no int holds is no epoch.
    const double whole = epoch.isDouble() ? std::trunc(epoch.toDouble()) : std::nan("");
    // A value that is no number became NaN above and drops out here. 3.7 is cut to 3, while
    // 2147483648 is one past the largest int and leaves the epoch empty, since casting it would be
    // undefined.
    if (std::isfinite(whole) && std::fabs(whole) <= double(std::numeric_limits<int>::max())) r.epoch = int(whole);
    r.encryptedReplyPreview = textOf(row, "encrypted_reply_preview");
    r.replyMetadata = metadataOf(row.value(QStringLiteral("reply_encryption_metadata")));
    return r;
}

namespace {

// A server row's media is an http(s) address; anything else (a path of the
// sender's disk, or one that names a file of this one) is no media of it.
QString addressOrNothing(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool address = url.isValid() && !url.host().isEmpty() &&
                         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    return address ? text : QString();
}

}  // namespace

// media_path is looked at only when media_url is empty. A media_url that is there but is no
// address gives an empty result, without a second try.
QString IncomingMessageRow::storagePath() const { return addressOrNothing(firstText(raw, "media_url", "media_path")); }

// Reactions are left out because an empty one is a removal. A text of only spaces counts as empty,
// but a row that still has its ciphertext or a media address is not wiped.
bool IncomingMessageRow::isWiped() const
{
    if (isReaction() || isSystem()) return false;
    return content.trimmed().isEmpty() && ciphertext.isEmpty() && storagePath().isEmpty();
}

// Pairs the ciphertext with the IV and tag that open it. Without metadata the IV is an empty text;
// a tag that is missing or no text stays none.
EncryptedData IncomingMessageRow::body() const
{
    const auto text = [this](const char* key) {
        const QVariant value = metadata ? metadata->value(QLatin1String(key)) : QVariant();
        return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
    };
    // On a media row the ciphertext is the caption, which has its own IV and tag under these keys.
    // Both conditions are needed: a media row without "captionIv" falls back to "iv", and a text
    // row does not use the caption's keys.
    if (const std::optional<QString> captionIv = text("captionIv"); captionIv && isMediaKind(kind))
        return EncryptedData{ciphertext, *captionIv, text("captionAuthTag")};
    return EncryptedData{ciphertext, text("iv").value_or(QString()), text("authTag")};
}

// A sealed name has the form ciphertext:iv:tag, each part in base64. "report.pdf" gives one piece
// instead of three, so it yields none, as does a row that is not encrypted.
std::optional<EncryptedData> IncomingMessageRow::sealedFilename() const
{
    const std::optional<QString> name = textOrNone(raw, "original_filename");
    if (!name || !isEncrypted) return std::nullopt;
    const QStringList pieces = name->split(QLatin1Char(':'));
    if (pieces.size() != 3 || pieces.contains(QString())) return std::nullopt;
    // The tag is decoded because it must be joined to the ciphertext as bytes: 10 bytes of name
    // and 16 of tag are encoded again as one run of 26. Joining the two base64 texts could leave
    // padding in the middle.
    const std::optional<QByteArray> sealed = CryptoPrimitives::fromBase64(pieces[0]);
    const std::optional<QByteArray> tag = CryptoPrimitives::fromBase64(pieces[2]);
    const std::optional<QByteArray> iv = CryptoPrimitives::fromBase64(pieces[1]);
    // A 12-byte IV and a 16-byte tag, as every sealed text has.
    if (!sealed || !tag || !iv || tag->size() != CryptoPrimitives::kTagSize || iv->size() != CryptoPrimitives::kIvSize) return std::nullopt;
    // Opened as any sealed text: the tag follows the ciphertext.
    return EncryptedData{CryptoPrimitives::toBase64(*sealed + *tag), pieces[1], pieces[2]};
}

// Gives none unless both the sealed preview and its metadata are there. The "iv" may come out
// empty, since read() does not check it for replies.
std::optional<EncryptedData> IncomingMessageRow::replyPreview() const
{
    if (encryptedReplyPreview.isEmpty() || !replyMetadata) return std::nullopt;
    EncryptedData data{encryptedReplyPreview, replyMetadata->value(QStringLiteral("iv")).toString(), {}};
    if (replyMetadata->value(QStringLiteral("authTag")).typeId() == QMetaType::QString)
        data.authTag = replyMetadata->value(QStringLiteral("authTag")).toString();
    return data;
}

std::optional<QDateTime> IncomingMessageRow::createdAtUtc() const { return lenientTime(createdAtText); }

// Reads only the full form with T, seconds and a zone, such as "2026-01-02T10:00:00.5+02:00", into
// milliseconds since 1970 in UTC. `at` is the shared position that number() and mark() move
// forward. Any other form gives none, and instantOf then tries its slower parsers.
std::optional<qint64> IncomingMessageRow::zonedIsoMs(QStringView text)
{
    text = text.trimmed();
    qsizetype at = 0;
    const auto number = [&](int width, int& value) {
        if (at + width > text.size()) return false;
        value = 0;
        for (int i = 0; i < width; ++i, ++at) {
            const char16_t c = text.at(at).unicode();
            if (c < u'0' || c > u'9') return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    // Moves on only when the character matches, so an optional part can be tested without losing
    // the place.
    const auto mark = [&](char16_t c) {
        if (at >= text.size() || text.at(at).unicode() != c) return false;
        ++at;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(4, year) || !mark(u'-') || !number(2, month) || !mark(u'-') || !number(2, day) || !mark(u'T') ||
        !number(2, hour) || !mark(u':') || !number(2, minute) || !mark(u':') || !number(2, second))
        return std::nullopt;
    int msec = 0;
    if (mark(u'.')) {
        int digits = 0;
        // Takes three digits at most. In ".123456" it stops before the 4, which is no zone mark,
        // so the text is given up below.
        for (; digits < 3 && at < text.size() && text.at(at).unicode() >= u'0' && text.at(at).unicode() <= u'9'; ++digits, ++at)
            msec = msec * 10 + (text.at(at).unicode() - u'0');
        if (digits == 0) return std::nullopt;
        // Pads to milliseconds: ".5" goes from 5 over 50 to 500.
        for (int i = digits; i < 3; ++i) msec *= 10;
    }
    int offsetMinutes = 0;
    if (!mark(u'Z')) {
        const bool east = mark(u'+');
        if (!east && !mark(u'-')) return std::nullopt;
        int offsetHours = 0, offsetRest = 0;
        if (!number(2, offsetHours) || !mark(u':') || !number(2, offsetRest) || offsetHours > 14 || offsetRest > 59)
            return std::nullopt;
        offsetMinutes = (east ? 1 : -1) * (offsetHours * 60 + offsetRest);
    }
    // Anything after the zone (more fraction digits, a second zone) takes the parser's road.
    if (at != text.size()) return std::nullopt;
    // Comes before the day count, which would mean nothing for a date such as 30 February. A leap
    // second, :60, is refused as well.
    if (year < 1 || !QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // Days since 1970-01-01 of the proleptic Gregorian calendar, as QDate counts them.
    const qint64 days = QDate(year, month, day).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    // The offset is taken off to reach UTC. For 1970-01-02T01:00:00+02:00, one day and one hour
    // make 1500 minutes, less 120 is 1380, which is 23:00 on 1 January.
    return ((days * 24 + hour) * 60 + minute - offsetMinutes) * 60'000 + second * 1000 + msec;
}

// Goes from the strictest parser to the most lenient, which also reads PostgreSQL's form with a
// space and a short offset. None means that no parser could read the text.
std::optional<sql::DateTime> IncomingMessageRow::instantOf(const QString& text)
{
    if (const std::optional<qint64> ms = zonedIsoMs(text)) return sql::DateTime::fromMSecsSinceEpoch(*ms, true);
    bool ok = false;
    const sql::DateTime parsed = sql::DateTime::fromIsoString(text.trimmed(), &ok);
    if (ok) return parsed.toUtc();
    const auto lenient = MessageServiceHelpers::_parsePostgresTimestamptzForStorage(QJsonValue(text));
    if (!lenient) return std::nullopt;
    return sql::DateTime::fromQDateTime(*lenient).toUtc();
}

// "gif" and "contact" are not in this list, so toChatMessage gives them no media path or size.
bool IncomingMessageRow::isMediaKind(const QString& kind)
{
    static const QStringList kinds{"voice", "audio", "image", "video", "document", "sticker"};
    return kinds.contains(kind);
}

// "audio" is folded into voice, and a kind not listed here becomes text instead of an error.
MessageType IncomingMessageRow::messageTypeOf(const QString& kind)
{
    if (kind == QLatin1String("audio")) return MessageType::voice;
    static const QStringList named{"system", "voice", "image", "video", "document", "sticker", "gif", "contact"};
    return named.contains(kind) ? MessageType::fromString(kind) : MessageType(MessageType::text);
}

// Builds the message from the row as it arrived, decrypting nothing: the content is the row's own,
// and the ciphertext and metadata are copied beside it. Media fields are set only for the kinds
// that use them, and stay unset rather than empty when the row has no value.
ChatMessage IncomingMessageRow::toChatMessage(const sql::DateTime& created) const
{
    ChatMessage m;
    m.id = id;
    m.conversationId = conversationId;
    m.senderId = senderId;
    m.content = content;
    m.messageType = messageTypeOf(kind);
    m.createdAt = created.toLocal();
    m.updatedAt = m.createdAt;
    const bool media = isMediaKind(kind);
    const bool voice = kind == QLatin1String("voice") || kind == QLatin1String("audio");
    const bool video = kind == QLatin1String("video");
    if (media && !storagePath().isEmpty()) m.mediaPath = storagePath();
    if (media) m.mediaSize = integerOf(raw.value(QStringLiteral("media_size")));
    if (voice || video) m.mediaDuration = integerOf(raw.value(QStringLiteral("media_duration")));
    if (voice) m.waveformData = textOrNone(raw, "waveform_data");
    // A sealed name is copied in its sealed form; opening it starts from sealedFilename().
    if (kind == QLatin1String("document")) m.originalFilename = textOrNone(raw, "original_filename");
    if (video) {
        if (const QString thumbnail = addressOrNothing(textOf(raw, "thumbnail_path")); !thumbnail.isEmpty())
            m.thumbnailPath = thumbnail;
        m.videoDimensions = textOrNone(raw, "video_dimensions");
    }
    m.replyToMessageId = textOrNone(raw, "reply_to_message_id");
    // Only the keys the forward and edit readers look at: the whole row would cost more than the rest here.
    QVariantMap marks;
    // A key that is absent is left out of the map, while an explicit null goes in as a null value.
    for (const char* key : {"is_forwarded", "forward_count", "forwarded_from", "is_edited", "edited_at"})
        if (const QJsonValue value = raw.value(QLatin1String(key)); !value.isUndefined()) marks.insert(QLatin1String(key), value.toVariant());
    const ChatMessage::ForwardMetadata forward = ChatMessage::forwardMetadataFromServerMap(marks);
    m.isForwarded = forward.isForwarded;
    m.forwardedFrom = forward.forwardedFrom;
    m.forwardCount = forward.forwardCount;
    const ChatMessage::EditMetadata edit = ChatMessage::editMetadataFromServerMap(marks);
    m.isEdited = edit.isEdited;
    m.editedAt = edit.editedAt;
    m.isAnnouncement = raw.value(QStringLiteral("is_announcement")) == QJsonValue(true);
    const QJsonValue reactions = raw.value(QStringLiteral("reactions"));
    // An object is stored as compact JSON and a text is taken over unread. Anything else, a
    // missing key included, becomes the empty object.
    m.reactions = reactions.isObject()   ? QString::fromUtf8(QJsonDocument(reactions.toObject()).toJson(QJsonDocument::Compact))
                  : reactions.isString() ? reactions.toString()
                                         : QStringLiteral("{}");
    m.isEncrypted = isEncrypted;
    if (!ciphertext.isEmpty()) m.encryptedContent = ciphertext;
    m.encryptionMetadata = metadata;
    return m;
}

// "audio" and "voice" share one folder: sender s1 and message m1 give
// "encrypted_voice_messages/s1/m1.enc". Other kinds without a folder give none.
std::optional<QString> MessageServiceHelpers::_mediaStorageBucketPath(const QString& messageId,
                                                                     const QString& messageType,
                                                                     const QString& senderId)
{
    QString folder;
    if (messageType == QLatin1String("voice") || messageType == QLatin1String("audio")) folder = QStringLiteral("voice");
    else if (messageType == QLatin1String("image") || messageType == QLatin1String("video") ||
             messageType == QLatin1String("document") || messageType == QLatin1String("sticker"))
        folder = messageType;
    else return std::nullopt;
    return QStringLiteral("encrypted_%1_messages/%2/%3.enc").arg(folder, senderId, messageId);
}

// Turns the JSON value into text before parsing. The word "null" in any case counts as no time,
// and an array or object becomes empty text and so none.
std::optional<QDateTime> MessageServiceHelpers::_parsePostgresTimestamptzForStorage(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    const QString text = value.isString() ? value.toString().trimmed()
                         : value.isDouble() ? QString::number(value.toDouble())
                         : value.isBool()   ? QString::fromLatin1(value.toBool() ? "true" : "false")
                                            : QString();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return std::nullopt;
    return lenientTime(text);
}

// A status may only move up, so a late "delivered" does not undo "read", and an equal one causes
// no write. "decryption_failed" outranks the rest: once it is stored locally, no server status
// replaces it. An unknown word ranks 0.
bool MessageServiceHelpers::_shouldUpdateLocalStatus(const QString& localStatus, const QString& serverStatus)
{
    const auto rank = [](const QString& status) {
        if (status == QLatin1String("sent")) return 1;
        if (status == QLatin1String("delivered")) return 2;
        if (status == QLatin1String("read")) return 3;
        if (status == QLatin1String("decryption_failed")) return 99;
        return 0;
    };
    return rank(serverStatus) > rank(localStatus);
}

bool MessageServiceHelpers::isOwnMediaObject(const QString& mediaUrl, const QUrl& backendUrl)
{
    const QUrl url(mediaUrl, QUrl::StrictMode);
    if (!url.isValid() || !backendUrl.isValid() || url.scheme() != backendUrl.scheme() ||
        url.host().compare(backendUrl.host(), Qt::CaseInsensitive) != 0 ||
        url.port(url.scheme() == QLatin1String("https") ? 443 : 80) !=
            backendUrl.port(backendUrl.scheme() == QLatin1String("https") ? 443 : 80) ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    // Trailing slashes are cut so that a backend path of "/api/" gives "/api/storage/..." and not
    // a double slash that no address would match.
    QString base = backendUrl.path();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    const QString prefix = base + QStringLiteral("/storage/v1/object/public/media_files/");
    // The decoded path is the one compared, so an escaped slash splits segments like a plain one.
    // A path equal to the prefix names no object and is refused.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(prefix) || path.size() == prefix.size()) return false;
    // No way out of the bucket's folders.
    for (const QString& segment : path.mid(prefix.size()).split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) return false;
    return true;
}

}  // namespace orvo::chat
