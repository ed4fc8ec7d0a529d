// MediaMessageSender: the four sends' entry points, forwarded media copies,
// the sticker send, the outbox's resend and the texts of the stored row.
#include "chat/services/media_message_sender.h"

#include "chat/services/media_path_resolver.h"
#include "chat/services/outgoing_text.h"
#include "chat/utils/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>

namespace orvo::chat {

namespace {

bool kindIs(const QString& type, const char* kind) { return type == QLatin1String(kind); }

// Catches std::logic_error alone; an exception of another kind goes on to the caller.
QString resolvedPath(const QString& path)
{
    try {
        return MediaPathResolver::resolve(path);
    } catch (const std::logic_error&) {
        return path;  // no documents folder known: the path as stored
    }
}

// Gives a refusal the same form as a started send, so forwardCopy's callers wait on one kind of
// answer.
QFuture<bool> readyAnswer(bool value) { return QtFuture::makeReadyFuture(value); }

}  // namespace

QFuture<bool> MediaMessageSender::sendImageMessage(const std::optional<QString>& caption, const QString& conversationId,
                                                   const QString& path, const MediaSendOptions& options,
                                                   const QString& messageTypeOverride)
{
    MediaSendRequest request;
    // Any override other than "sticker" becomes "image", so this entry point cannot start a send
    // of another kind.
    request.type = kindIs(messageTypeOverride, "sticker") ? messageTypeOverride : QStringLiteral("image");
    request.caption = caption;
    request.conversationId = conversationId;
    request.filePath = path;
    request.options = options;
    return send(request);
}

QFuture<bool> MediaMessageSender::sendVideoMessage(const std::optional<QString>& caption, const QString& conversationId,
                                                   std::optional<qint64> durationMs, const QString& path,
                                                   const std::optional<QString>& thumbnailPath,
                                                   const std::optional<QSize>& dimensions,
                                                   const MediaSendOptions& options, std::optional<qint64> fileSizeBytes)
{
    MediaSendRequest request;
    request.type = QStringLiteral("video");
    request.caption = caption;
    request.conversationId = conversationId;
    request.durationMs = durationMs;
    request.filePath = path;
    request.thumbnailPath = thumbnailPath;
    request.dimensions = dimensions;
    request.fileSize = fileSizeBytes;
    request.options = options;
    return send(request);
}

QFuture<bool> MediaMessageSender::sendVoiceMessage(const QString& conversationId, std::chrono::microseconds duration,
                                                   const QString& path, const QList<double>& waveform,
                                                   const MediaSendOptions& options)
{
    MediaSendRequest request;
    request.type = QStringLiteral("voice");
    request.conversationId = conversationId;
    // Whole milliseconds, truncated: 2.9999 s is 2999.
    request.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    request.filePath = path;
    request.waveform = waveform;
    request.options = options;
    return send(request);
}

QFuture<bool> MediaMessageSender::sendDocumentMessage(const std::optional<QString>& caption,
                                                      const QString& conversationId, const QString& fileName,
                                                      const QString& path, const QString& mimeType,
                                                      const MediaSendOptions& options, std::optional<qint64> fileSize)
{
    MediaSendRequest request;
    request.type = QStringLiteral("document");
    request.caption = caption;
    request.conversationId = conversationId;
    request.fileName = fileName;
    request.filePath = path;
    request.mimeType = mimeType;
    request.fileSize = fileSize;
    request.options = options;
    return send(request);
}

// Forwards a sticker under a fresh id, from a copy of its own where one can be made. A missing
// source or a failed copy is logged and the send goes on with the source path; it does not fail
// here.
QFuture<bool> MediaMessageSender::sendStickerMessage(const QString& conversationId, qint64 forwardCount,
                                                     const QString& origin, const QString& sourcePath)
{
    // Made before the copy because it serves twice: as the copy's file name and, through
    // providedMessageId, as the id of the message.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString path = sourcePath;
    if (!QFileInfo(sourcePath).isFile()) {
        Logger::warning(QStringLiteral("sendStickerMessage: source file missing, falling back to original path: ") + sourcePath);
    } else {
        const QString folder = QDir(parts_.documentsFolder).filePath(QStringLiteral("sent_stickers"));
        const QString copy = QDir(folder).filePath(id + QStringLiteral(".webp"));
        // The empty check comes first: QDir takes an empty path as the working directory, so
        // mkpath would make the folder there. QFile::copy does not overwrite and answers false
        // when the target exists.
        if (!parts_.documentsFolder.isEmpty() && QDir().mkpath(folder) && QFile::copy(sourcePath, copy)) {
            path = copy;
        } else {
            Logger::warning(QStringLiteral("sendStickerMessage: could not copy to sent_stickers, using original path: ") +
                            (parts_.documentsFolder.isEmpty() ? QStringLiteral("no documents folder") : copy));
        }
    }
    MediaSendOptions options;
    options.providedMessageId = id;
    options.isForwarded = true;
    options.forwardedFrom = origin;
    options.forwardCount = forwardCount;
    // Stickers share the image path; the override keeps the type "sticker" in the row, and no
    // caption goes with it.
    return sendImageMessage(std::nullopt, conversationId, path, options, QStringLiteral("sticker"));
}

// Builds a new send to `target` from a stored message. No message id is passed on, so the copy
// gets its own, and the reply fields are left out, so the copy is not a reply. A message without a
// media path or of an unknown type gives a ready false before send() is called, and no row is
// stored for it.
QFuture<bool> MediaMessageSender::forwardCopy(const Message& message, const QString& target,
                                              const std::optional<QString>& caption, qint64 forwardCount,
                                              const QString& origin)
{
    const QString& type = message.type;
    if (!message.mediaPath || message.mediaPath->isEmpty()) return readyAnswer(false);
    const QString path = resolvedPath(*message.mediaPath);
    if (kindIs(type, "sticker")) return sendStickerMessage(target, forwardCount, origin, path);
    MediaSendOptions options;
    options.isForwarded = true;
    options.forwardedFrom = origin;
    options.forwardCount = forwardCount;
    // A caption given by the caller wins even when it is empty; the stored text is used when none
    // was given.
    const std::optional<QString> text = caption ? caption : message.content;
    // "audio" goes out as "voice" because send() refuses the type "audio". An unknown duration
    // becomes 0 ms, and the waveform text is read back into numbers.
    if (kindIs(type, "voice") || kindIs(type, "audio"))
        return sendVoiceMessage(target, std::chrono::milliseconds(message.mediaDuration.value_or(0)), path,
                                parseWaveform(message.waveformData), options);
    if (kindIs(type, "image")) {
        if (path.isEmpty()) return readyAnswer(false);
        return sendImageMessage(text, target, path, options);
    }
    if (kindIs(type, "video")) {
        // An absent thumbnail stays absent; a present one is resolved the same way as the media
        // path.
        const std::optional<QString> thumbnail =
            message.videoThumbnailPath ? std::optional(resolvedPath(*message.videoThumbnailPath)) : std::nullopt;
        return sendVideoMessage(text, target, message.mediaDuration, path, thumbnail, parseDimensions(message.videoDimensions),
                                options, message.mediaSize);
    }
    if (kindIs(type, "document")) {
        // Name and type may be absent or empty in the row. Both cases end in the stand-by values
        // "document" and "application/octet-stream", so the new row has neither field empty.
        const QString name = message.originalFilename.value_or(QString());
        const QString mime = message.mediaMimeType.value_or(QString());
        return sendDocumentMessage(text, target, name.isEmpty() ? QStringLiteral("document") : name, path,
                                   mime.isEmpty() ? QStringLiteral("application/octet-stream") : mime, options,
                                   message.mediaSize);
    }
    Logger::warning(QStringLiteral("Unknown message type for forwarding: ") + type);
    return readyAnswer(false);
}

// Rebuilds the request from the row, under the row's own id. With that id send() finds the stored
// row and takes the retry path instead of inserting a second one. No recipientId is set, so a
// direct chat's peer comes from the local chat or the server.
QFuture<bool> MediaMessageSender::resend(const Message& row)
{
    MediaSendRequest request;
    request.type = row.type;
    request.conversationId = row.conversationId;
    request.filePath = row.mediaPath.value_or(QString());
    request.caption = row.content;
    request.durationMs = row.mediaDuration;
    request.thumbnailPath = row.videoThumbnailPath;
    // Text that cannot be read gives no dimensions rather than an error, so a damaged field does
    // not stop the resend.
    request.dimensions = parseDimensions(row.videoDimensions);
    request.fileSize = row.mediaSize;
    request.waveform = parseWaveform(row.waveformData);
    request.fileName = row.originalFilename.value_or(QString());
    request.mimeType = row.mediaMimeType.value_or(QString());
    MediaSendOptions& options = request.options;
    options.providedMessageId = row.id;
    options.replyToMessageId = row.replyToMessageId;
    options.replyPreviewContent = row.replyPreview;
    options.replyMediaPath = row.replyMediaPath;
    options.replyMessageType = row.replyMessageType;
    options.isForwarded = row.isForwarded;
    options.forwardedFrom = row.forwardedFrom;
    options.forwardCount = row.forwardCount;
    return send(request);
}

// Builds the row in the state it has before anything is encrypted or uploaded: status "sending",
// the reply and forward fields set when the request has them, and the media fields chosen by kind.
// The storage name is not set here; storeNew adds it before the insert.
MessagesCompanion MediaMessageSender::storedRow(const MediaSendRequest& r, const QString& messageId, const QString& chatId,
                                                const QString& senderId, qint64 sequenceNumber, const sql::DateTime& now)
{
    const MediaSendOptions& o = r.options;
    MessagesCompanion row = MessagesCompanion::insert(messageId, chatId, senderId, r.type, QStringLiteral("sending"),
                                                      QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
    // A voice row holds empty text even if the request carries a caption, in line with
    // prepareAndEnqueue, which seals no caption for voice.
    row.content = std::optional<QString>(kindIs(r.type, "voice") ? QString() : r.caption.value_or(QString()));
    row.mediaPath = std::optional<QString>(r.filePath);
    if (o.replyToMessageId) row.replyToMessageId = o.replyToMessageId;
    if (o.replyPreviewContent) row.replyPreview = std::optional<QString>(OutgoingText::cutReplyPreview(*o.replyPreviewContent));
    if (o.replyMediaPath) row.replyMediaPath = o.replyMediaPath;
    if (o.replyMessageType) row.replyMessageType = o.replyMessageType;
    row.isForwarded = o.isForwarded;
    row.forwardCount = o.forwardCount;
    if (o.forwardedFrom) row.forwardedFrom = o.forwardedFrom;
    for (auto* flag : {&row.isEdited, &row.isDeleted, &row.deletedForEveryone, &row.isStarred, &row.isSystemMessage}) *flag = false;
    // This is the time taken when the send was asked for, not the time of the insert, so rows keep
    // the order of the requests.
    row.createdAt = now;
    row.updatedAt = now;
    row.sequenceNumber = sequenceNumber;
    if (kindIs(r.type, "image") || kindIs(r.type, "sticker")) {
        row.mediaMimeType = std::optional<QString>(QStringLiteral("image/jpeg"));
        // Read from the file itself; a path that is not a file leaves the size without a value.
        row.mediaSize = fileLength(r.filePath);
    } else if (kindIs(r.type, "video")) {
        row.mediaMimeType = std::optional<QString>(QStringLiteral("video/mp4"));
        // A video's size is taken as the caller gave it, also when it is absent; the file is not
        // measured.
        row.mediaSize = r.fileSize;
        row.mediaDuration = r.durationMs;
        row.videoThumbnailPath = r.thumbnailPath;
        // A size of 1280 by 720 is stored as {"width":1280,"height":720}, the form parseDimensions
        // reads back on a forward or a resend.
        if (r.dimensions)
            row.videoDimensions = std::optional<QString>(
                QStringLiteral("{\"width\":%1,\"height\":%2}").arg(r.dimensions->width()).arg(r.dimensions->height()));
    } else if (kindIs(r.type, "voice")) {
        // AAC in M4A, as the recorder encodes it; older notes were WAV under this label and players read the content.
        row.mediaMimeType = std::optional<QString>(QStringLiteral("audio/m4a"));
        row.mediaDuration = r.durationMs;
        row.waveformData = std::optional<QString>(waveformJson(r.waveform));
    } else {
        row.mediaMimeType = std::optional<QString>(r.mimeType);
        row.originalFilename = std::optional<QString>(r.fileName);
        // A positive size from the caller wins and the file is not looked at: 2048 stays 2048.
        // With 0 or none the file is measured, so 0 for a file of 5000 bytes becomes 5000. If the
        // file cannot be measured either, the caller's value is kept as it was.
        const std::optional<qint64> length = r.fileSize && *r.fileSize > 0 ? std::nullopt : fileLength(r.filePath);
        row.mediaSize = r.fileSize && *r.fileSize > 0 ? r.fileSize : (length ? length : r.fileSize);
        row.encryptionStatus = QStringLiteral("none");
        row.isEncrypted = false;
    }
    // The same two kinds that resendStored sets back to "pending" on a retry.
    if (kindIs(r.type, "video") || kindIs(r.type, "document")) {
        row.uploadProgress = 0.0;
        row.uploadStatus = std::optional<QString>(QStringLiteral("pending"));
    }
    return row;
}

// The order of the tests decides the text. Stickers and voice come first because a caption plays
// no part in them; then a forward mark beats a caption. An image captioned "Hi" shows "Hi", but
// forwarded it shows the forwarded-image text. What is neither image nor video is shown as a
// document.
QString MediaMessageSender::previewText(const MediaSendRequest& request)
{
    const QString& type = request.type;
    const bool forwarded = request.options.isForwarded;
    const bool captioned = request.caption && !request.caption->isEmpty();
    if (kindIs(type, "sticker")) return QStringLiteral("🎨 Sticker");
    if (kindIs(type, "voice")) return forwarded ? QStringLiteral("🔄 Forwarded voice message") : QStringLiteral("🎵 Voice message");
    if (forwarded) {
        if (kindIs(type, "image")) return QStringLiteral("🔄 Forwarded image");
        if (kindIs(type, "video")) return QStringLiteral("🔄 Forwarded video");
        return QStringLiteral("🔄 Forwarded document");
    }
    if (captioned) return *request.caption;
    if (kindIs(type, "image")) return QStringLiteral("📷 Image");
    if (kindIs(type, "video")) return QStringLiteral("🎬 Video");
    return QStringLiteral("📄 ") + request.fileName;
}

QString MediaMessageSender::waveformJson(const QList<double>& waveform)
{
    QJsonArray values;
    // JSON has no NaN or infinity, and Qt writes them as null. parseWaveform answers a null with
    // its stand-by pattern, so one bad sample would lose the whole waveform; as 0 it costs just
    // itself: 0.5 and NaN become [0.5,0].
    for (double value : waveform) values.append(std::isfinite(value) ? value : 0.0);
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Reads two forms: a JSON array, as waveformJson writes it, and plain numbers with commas between
// them. Absent or blank text gives an empty list; text that is there but cannot be read gives a
// stand-by pattern.
QList<double> MediaMessageSender::parseWaveform(const std::optional<QString>& text)
{
    QList<double> values;
    if (!text || text->trimmed().isEmpty()) return values;
    const auto fallback = [] {
        QList<double> alternating;
        // Fifty values, 0.3 at even places and 0.7 at odd ones.
        for (int i = 0; i < 50; ++i) alternating.append(i % 2 == 0 ? 0.3 : 0.7);
        return alternating;
    };
    const QString trimmed = text->trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) return fallback();
        for (const QJsonValue& value : document.array()) {
            // One element that is not a number discards the values read so far: [0.2,"x"] gives
            // the pattern, not 0.2 alone. An empty array gives an empty list.
            if (!value.isDouble()) return fallback();
            values.append(value.toDouble());
        }
        return values;
    }
    for (const QString& piece : trimmed.split(QLatin1Char(','))) {
        bool ok = false;
        const double value = piece.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value)) return fallback();
        values.append(value);
    }
    return values;
}

// Gives a size when the text is a JSON object with whole numbers for both "width" and "height",
// and none otherwise.
std::optional<QSize> MediaMessageSender::parseDimensions(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    for (const QJsonValue& value : object) {
        const double number = value.toDouble(std::nan(""));
        // Applies to every value in the object, not just the two that are used: a further key
        // holding text makes the whole size unreadable. The bound of 1e9 fits an int, so toInt
        // below returns the number itself and not its default of 0.
        if (!value.isDouble() || !std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 1e9)
            return std::nullopt;
    }
    const QJsonValue width = object.value(QStringLiteral("width"));
    const QJsonValue height = object.value(QStringLiteral("height"));
    // A missing key gives an undefined value, which is not a double, so it is caught here too.
    if (!width.isDouble() || !height.isDouble()) return std::nullopt;
    return QSize(width.toInt(), height.toInt());
}

// An empty path, a missing file and a folder give none, which storedRow can tell from the 0 of an
// empty file.
std::optional<qint64> MediaMessageSender::fileLength(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) return std::nullopt;
    return file.size();
}

}  // namespace orvo::chat
