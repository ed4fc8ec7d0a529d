#include "chat/state/reply_state.h"

#include "chat/services/media_path_resolver.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvo::chat {

QString ReplyState::truncate(const QString& text)
{
    if (text.size() <= 100) return text;
    // An emoji across the cut is left out whole; half of it is no character.
    return text.left(text.at(96).isHighSurrogate() ? 96 : 97) + QStringLiteral("...");
}

std::optional<QString> ReplyState::replyPreviewText() const
{
    if (!replyingTo) return std::nullopt;
    const Message& m = *replyingTo;
    const QString content = m.content.value_or(QString());
    const auto withCaption = [&content](const QString& label) {
        return content.isEmpty() ? label : label + QStringLiteral(": ") + truncate(content);
    };
    const QString& type = m.type;
    if (type == u"image") return withCaption(QStringLiteral("\U0001F4F7 Photo"));
    if (type == u"video") return withCaption(QStringLiteral("\U0001F3A5 Video"));
    if (type == u"voice" || type == u"audio") return QStringLiteral("\U0001F3A4 Voice message");
    if (type == u"document" || type == u"file") {
        return m.originalFilename ? QStringLiteral("\U0001F4C4 ") + *m.originalFilename
                                  : QStringLiteral("\U0001F4C4 Document");
    }
    if (type == u"location") return QStringLiteral("\U0001F4CD Location");
    if (type == u"contact") return QStringLiteral("\U0001F464 Contact");
    if (type == u"gif") return QStringLiteral("\U0001F39E\uFE0F GIF");
    if (type == u"sticker") return QStringLiteral("\U0001F3A8 Sticker");
    return truncate(content);
}

std::optional<QString> ReplyState::mediaPath() const
{
    if (!replyingTo) return std::nullopt;
    const Message& m = *replyingTo;
    std::optional<QString> stored;
    if (m.type == u"image" || m.type == u"sticker") {
        stored = m.mediaPath;
    } else if (m.type == u"video") {
        stored = m.videoThumbnailPath;
    } else if (m.type == u"gif") {
        if (!m.content || m.content->isEmpty()) return std::nullopt;
        const QJsonDocument json = QJsonDocument::fromJson(m.content->toUtf8());
        if (!json.isObject()) return std::nullopt;
        const QJsonObject gif = json.object();
        const QJsonValue value = gif.contains(QStringLiteral("preview")) ? gif.value(QStringLiteral("preview"))
                                                                         : gif.value(QStringLiteral("url"));
        if (!value.isString()) return std::nullopt;
        return value.toString();
    } else {
        return std::nullopt;
    }
    if (!stored || stored->isEmpty()) return std::nullopt;
    return MediaPathResolver::resolve(*stored);
}

void ReplyStateNotifier::setReplyingTo(const Message& message, const QString& chatId, const QString& senderName)
{
    state_ = ReplyState{message, chatId, senderName};
    emit stateChanged();
}

void ReplyStateNotifier::clearReply()
{
    state_ = ReplyState{};
    emit stateChanged();
}

}  // namespace orvo::chat
