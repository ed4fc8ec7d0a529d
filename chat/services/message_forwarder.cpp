#include "chat/services/message_forwarder.h"

#include "chat/services/media_path_resolver.h"
#include "chat/services/message_sender.h"
#include "chat/utils/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>

#include <cmath>
#include <limits>
#include <memory>

namespace orvo::chat {

namespace {

const QStringList kMediaTypes{QStringLiteral("voice"), QStringLiteral("audio"),    QStringLiteral("image"),
                              QStringLiteral("video"), QStringLiteral("document"), QStringLiteral("sticker")};

// The stored path's local file, resolved; empty when there is none. A path
// that came from another user counts only inside the chat's own folders.
QString localFileOf(const std::optional<QString>& path, bool received)
{
    if (!path || path->isEmpty()) return {};
    if (path->startsWith(QLatin1String("http://")) || path->startsWith(QLatin1String("https://"))) return {};
    QString file;
    try {
        file = received ? MediaPathResolver::resolveOwn(*path) : MediaPathResolver::resolve(*path);
    } catch (const std::logic_error&) {
        file = received || QDir::isRelativePath(*path) ? QString() : *path;  // no media folders known yet
    }
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

// A text as a JSON string literal, quotes included.
QString jsonString(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QFuture<bool> answered(bool value) { return QtFuture::makeReadyFuture(value); }

// Waits for every copy; a failed one never stops the others.
struct Gathering {
    MessageForwarder::Results results;
    int open = 0;
    QPromise<MessageForwarder::Results> promise;
};

}  // namespace

MessageForwarder::MessageForwarder(MessageSender& sender, QString userId, MediaForward media)
    : sender_(sender), userId_(std::move(userId)), media_(std::move(media))
{
}

QString MessageForwarder::originJson(const Message& message)
{
    // Keys in this order; QJsonObject would sort them.
    return QStringLiteral("{\"senderId\":%1,\"originalMessageId\":%2,\"originalConversationId\":%3}")
        .arg(jsonString(message.senderId), jsonString(message.id), jsonString(message.conversationId));
}

QString MessageForwarder::gifDescriptor(const QString& url, const std::optional<QString>& preview,
                                        std::optional<int> width, std::optional<int> height)
{
    QString json = QStringLiteral("{\"url\":") + jsonString(url);
    if (preview) json += QStringLiteral(",\"preview\":") + jsonString(*preview);
    if (width) json += QStringLiteral(",\"w\":") + QString::number(*width);
    if (height) json += QStringLiteral(",\"h\":") + QString::number(*height);
    return json + QLatin1Char('}');
}

bool MessageForwarder::isMediaReadyForForward(const Message& message, const QString& ownId)
{
    const bool received = message.senderId != ownId;
    if (!kMediaTypes.contains(message.type)) return true;
    static const QStringList kNotReady{QStringLiteral("downloading"), QStringLiteral("pending"), QStringLiteral("paused"),
                                       QStringLiteral("failed"), QStringLiteral("cancelled")};
    if (message.downloadStatus && kNotReady.contains(*message.downloadStatus)) return false;
    const QString file = localFileOf(message.mediaPath, received);
    if (file.isEmpty()) return false;
    if (message.type == QLatin1String("video") && message.videoThumbnailPath && !message.videoThumbnailPath->isEmpty() &&
        localFileOf(message.videoThumbnailPath, received).isEmpty())
        return false;
    const bool sound = message.type == QLatin1String("voice") || message.type == QLatin1String("audio");
    return !(sound && file.endsWith(QLatin1String(".enc")));
}

QFuture<MessageForwarder::Results> MessageForwarder::forwardMessage(const Message& message, const QStringList& targets,
                                                                    const std::optional<QString>& caption)
{
    auto gathering = std::make_shared<Gathering>();
    gathering->promise.start();
    QFuture<Results> future = gathering->promise.future();
    const auto allFalse = [&] {
        for (const QString& target : targets) gathering->results.append({target, false});
        gathering->promise.addResult(gathering->results);
        gathering->promise.finish();
        return future;
    };
    if (userId_.isEmpty()) {
        Logger::error(QStringLiteral("Cannot forward message: No authenticated user"));
        return allFalse();
    }
    if (!isMediaReadyForForward(message, userId_)) {
        Logger::warning(QStringLiteral("forwardMessage: media not locally ready (type=%1, id=%2)").arg(message.type, message.id));
        return allFalse();
    }
    const QString origin = originJson(message);
    const qint64 count = message.forwardCount + 1;
    Logger::info(QStringLiteral("Forwarding message %1 to %2 conversations in parallel").arg(message.id).arg(targets.size()));
    for (const QString& target : targets) gathering->results.append({target, false});
    gathering->open = int(targets.size());
    if (gathering->open == 0) return allFalse();
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString target = targets.at(i);
        forwardTo(message, target, caption, count, origin)
            .then(QtFuture::Launch::Sync, [gathering, i, target](QFuture<bool> done) {
                bool sent = false;
                try {
                    sent = done.result();
                    if (sent) Logger::info(QStringLiteral("Successfully forwarded to ") + target);
                    else Logger::error(QStringLiteral("Failed to forward to ") + target);
                } catch (const std::exception& error) {
                    Logger::error(QStringLiteral("Error forwarding to %1: %2").arg(target, QString::fromUtf8(error.what())));
                }
                gathering->results[i].second = sent;
                if (--gathering->open > 0) return;
                gathering->promise.addResult(gathering->results);
                gathering->promise.finish();
            });
    }
    return future;
}

QFuture<bool> MessageForwarder::forwardTo(const Message& message, const QString& target,
                                          const std::optional<QString>& caption, qint64 forwardCount,
                                          const QString& origin)
{
    if (message.type == QLatin1String("text")) {
        TextSendRequest request;
        const QString content = message.content.value_or(QString());
        request.content = caption && !caption->isEmpty() ? *caption + QStringLiteral("\n\n") + content : content;
        request.conversationId = target;
        request.isForwarded = true;
        request.forwardedFrom = origin;
        request.forwardCount = forwardCount;
        return sender_.sendMessage(request);
    }
    if (message.type == QLatin1String("gif")) return forwardGif(message, target);
    if (kMediaTypes.contains(message.type)) {
        if (!message.mediaPath || message.mediaPath->isEmpty() || !media_) return answered(false);
        return media_(message, target, caption, forwardCount, origin);
    }
    Logger::warning(QStringLiteral("Unknown message type for forwarding: ") + message.type);
    return answered(false);
}

QFuture<bool> MessageForwarder::forwardGif(const Message& message, const QString& target)
{
    const QString content = message.content.value_or(QString());
    if (content.isEmpty()) return answered(false);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        Logger::warning(QStringLiteral("forward gif: failed to parse content json: ") + error.errorString());
        return answered(false);
    }
    const QJsonObject gif = document.object();
    const QString url = gif.value(QStringLiteral("url")).toString();
    if (!document.isObject() || url.isEmpty()) return answered(false);
    const auto number = [&gif](const char* key) -> std::optional<int> {
        const QJsonValue value = gif.value(QLatin1String(key));
        // A size that no int holds is no size (the peer wrote the descriptor).
        const double number = value.isDouble() ? std::trunc(value.toDouble()) : std::nan("");
        if (!std::isfinite(number) || std::fabs(number) > double(std::numeric_limits<int>::max())) return std::nullopt;
        return int(number);
    };
    const QJsonValue preview = gif.value(QStringLiteral("preview"));
    return sendGifMessage(target, url, number("h"), preview.isString() ? std::optional(preview.toString()) : std::nullopt,
                          number("w"));
}

QFuture<bool> MessageForwarder::sendGifMessage(const QString& conversationId, const QString& url,
                                               std::optional<int> height, const std::optional<QString>& preview,
                                               std::optional<int> width)
{
    TextSendRequest request;
    request.content = gifDescriptor(url, preview, width, height);
    request.conversationId = conversationId;
    request.messageType = QStringLiteral("gif");
    return sender_.sendMessage(request);
}

}  // namespace orvo::chat
