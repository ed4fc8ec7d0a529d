/*
 * Takes an attachment from the user's choice to the send service while showing it in the pending
 * list from the start. begin() makes the record and takes over the reply, enter() adds the pending
 * entry and queues the record in order_, process() waits for a real chat and gathers details, and
 * flush() hands finished records to callService(). A first message has a conversation id starting
 * with "temp_" and rests in waiting_ until chatIdChanged() brings the real one or a deadline fails
 * it. One message id ties together the entry, the waiter and the request. Answers are tied to the
 * pending list, so they still mark entries after this object is gone.
 */
#include "app/features/chat/pages/attachment_sender.h"

#include "app/features/chat/models/attachment_rules.h"
#include "app/features/chat/pages/chat_screen_services.h"
#include "app/features/chat/pages/reply_for_send.h"

#include "chat/services/future_failure.h"
#include "chat/services/status_clock.h"
#include "chat/state/future_reply.h"
#include "chat/state/pending_messages.h"
#include "chat/state/reply_state.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <stdexcept>

namespace orvo {

using chat::Logger;

namespace {

bool isType(const QString& type, const char* kind) { return type == QLatin1String(kind); }

// A document's or video's length; 0 when the file is missing or unreadable.
qint64 lengthOrZero(const QString& path)
{
    // A missing file gives 0 silently; one that exists but cannot be read is logged as well.
    const QFileInfo file(path);
    if (!file.exists()) return 0;
    if (!file.isReadable()) {
        Logger::error(QStringLiteral("\u274C Error getting file size: ") + path);
        return 0;
    }
    return file.size();
}

}  // namespace

// The state of one send, shared by the queue and the callbacks that fill it in, so it lives until
// the last of them is done. `ready` and `dropped` are what flush() looks at: either one lets the
// record leave the queue, but a dropped one is not sent.
struct AttachmentSender::Outgoing {
    QString type;  // "image", "video", "document", "voice"
    QString path;
    std::optional<QString> caption;
    bool viewOnce = false;
    QString fileName;
    QString mimeType;
    qint64 durationMs = 0;
    QList<double> waveform;
    QString messageId;
    QString conversationId;
    std::optional<QString> replyToMessageId;
    std::optional<QString> replyType;
    std::optional<QString> replyPreview;
    std::optional<QString> replyMediaPath;
    std::optional<QString> createChatWith;  // a first message to this person
    VideoSendDetails video;
    qint64 fileSize = 0;
    bool ready = false;  // chat known, details gathered
    bool dropped = false;
};

AttachmentSender::AttachmentSender(ChatScreenArgs args, ChatScreenServices& services,
                                   std::shared_ptr<chat::PendingMessages> pending,
                                   std::shared_ptr<chat::ReplyStateNotifier> reply, Screen screen,
                                   chat::StatusClock& clock, QObject* parent)
    : QObject(parent), args_(std::move(args)), services_(services), pending_(std::move(pending)),
      reply_(std::move(reply)), screen_(std::move(screen)), clock_(clock)
{
}

AttachmentSender::~AttachmentSender()
{
    // The screen closed before the chat came: the entry says so instead of
    // staying "uploading" in the shared pending list.
    const auto waiting = std::exchange(waiting_, {});
    // Uses the text the deadline would have used, so closing early and waiting in vain read the
    // same in the list.
    for (auto it = waiting.begin(); it != waiting.end(); ++it) pending_->markAsFailed(it.key(), it.value()->timeoutText);
}

void AttachmentSender::sendImage(const QString& path, const std::optional<QString>& caption, bool viewOnce)
{
    if (OutgoingPtr send = begin(QStringLiteral("image"), path)) {
        send->caption = caption;
        send->viewOnce = viewOnce;
        enter(send);
    }
}

void AttachmentSender::sendVideo(const QString& path, const std::optional<QString>& caption, bool viewOnce)
{
    if (OutgoingPtr send = begin(QStringLiteral("video"), path)) {
        send->caption = caption;
        send->viewOnce = viewOnce;
        enter(send);
    }
}

void AttachmentSender::sendDocument(const QString& path, const QString& fileName, const QString& mimeType)
{
    if (OutgoingPtr send = begin(QStringLiteral("document"), path)) {
        send->fileName = fileName;
        send->mimeType = mimeType;
        enter(send);
    }
}

void AttachmentSender::sendVoice(const QString& path, const QString& duration, const QList<double>& waveform)
{
    OutgoingPtr send = begin(QStringLiteral("voice"), path);
    if (!send) return;
    const std::optional<qint64> ms = AttachmentRules::voiceDurationMs(duration);
    // A duration that cannot be parsed ends the send before enter(), so neither an entry nor a
    // request is made. begin() has already run, so a reply in progress is closed all the same.
    if (!ms) {
        Logger::error(QStringLiteral("\u274C Error creating optimistic voice message: invalid duration \"%1\"").arg(duration));
        return;
    }
    send->durationMs = *ms;
    send->waveform = waveform;
    enter(send);
}

AttachmentSender::OutgoingPtr AttachmentSender::begin(const QString& type, const QString& path)
{
    const std::optional<QString> user = services_.currentUserId();
    // Without a current user nothing is started, and the reply banner stays open.
    if (!user) return nullptr;
    auto send = std::make_shared<Outgoing>();
    send->type = type;
    send->path = path;
    send->messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The reply banner closes at once, whatever happens to the send; a reply
    // begun in another conversation is not this message's.
    const chat::ReplyState& reply = reply_->state();
    if (reply.isReplying()) {
        if (replyBelongsTo(reply, screen_.currentChatId())) {
            send->replyToMessageId = reply.replyingTo->id;
            send->replyType = reply.replyingTo->type;
            send->replyPreview = reply.replyPreviewText();
            send->replyMediaPath = replyThumbnail(reply);
        }
        reply_->clearReply();
    }
    return send;
}

// Tries the chat on screen, then the group's own id, then a temporary id for a first direct
// message. Nullopt means there is nowhere to send to, and enter() then stops without an entry.
std::optional<QString> AttachmentSender::chooseConversation(const QString& kindWord)
{
    if (const std::optional<QString> shown = screen_.currentChatId(); shown && !shown->isEmpty()) return shown;
    if (args_.isGroup && args_.conversationId && !args_.conversationId->isEmpty()) {
        Logger::info(QStringLiteral("\U0001F4F1 Using group conversation for %1 message: %2").arg(kindWord, *args_.conversationId));
        // Records the group as the current chat, so that other code asking currentChatId() sees
        // the conversation this message goes to.
        screen_.setCurrentChatId(*args_.conversationId);
        return args_.conversationId;
    }
    // A group is never sent into a direct chat with one of its members.
    if (!args_.isGroup && args_.otherUserId && !args_.otherUserId->isEmpty()) {
        Logger::info(QStringLiteral("\U0001F4F1 Creating new chat on first %1 message to: %2").arg(kindWord, *args_.otherUserId));
        // The "temp_" prefix is the sign that no chat exists yet; enter(), withChat() and
        // chatIdChanged() test for it. For user 42 at 1700000000000 ms the id is
        // "temp_42_1700000000000".
        return QStringLiteral("temp_%1_%2").arg(*args_.otherUserId).arg(screen_.nowMs());
    }
    return std::nullopt;
}

void AttachmentSender::enter(const OutgoingPtr& send)
{
    try {
        const std::optional<QString> conversation = chooseConversation(send->type);
        if (!conversation) return;
        send->conversationId = *conversation;
        if (send->conversationId.startsWith(QLatin1String("temp_"))) send->createChatWith = args_.otherUserId;
        chat::Message entry;
        entry.id = send->messageId;
        entry.conversationId = send->conversationId;
        entry.senderId = services_.currentUserId().value_or(QString());
        entry.type = send->type;
        entry.mediaPath = send->path;
        if (isType(send->type, "image") || isType(send->type, "video")) {
            entry.content = AttachmentRules::entryCaption(send->caption, send->viewOnce);
            entry.mediaMimeType = isType(send->type, "image") ? QStringLiteral("image/jpeg") : QStringLiteral("video/mp4");
        } else if (isType(send->type, "document")) {
            entry.content = QString();
            entry.mediaMimeType = send->mimeType;
            entry.originalFilename = send->fileName;
            entry.mediaSize = lengthOrZero(send->path);
        } else {
            entry.mediaMimeType = QStringLiteral("audio/m4a");
            entry.mediaDuration = send->durationMs;
            entry.waveformData = AttachmentRules::waveformText(send->waveform);
        }
        entry.status = isType(send->type, "video") ? QStringLiteral("sending") : QStringLiteral("uploading");
        entry.replyToMessageId = send->replyToMessageId;
        // The preview is stored just when there is a message to reply to, so an entry cannot show
        // a quote without its target.
        entry.replyPreview = send->replyToMessageId ? send->replyPreview : std::nullopt;
        entry.createdAt = sql::DateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(screen_.nowMs()));
        entry.updatedAt = entry.createdAt;
        entry.sequenceNumber = services_.nextSequenceNumber();
        entry.encryptionStatus = QStringLiteral("none");
        pending_->addPendingMessage(entry);
    } catch (const std::exception& e) {
        // A failure while building the entry ends the send here: it is not queued, no chat is
        // created for it and the service is not called.
        Logger::error(QStringLiteral("\u274C Error creating optimistic %1 message: %2").arg(send->type, QString::fromUtf8(e.what())));
        return;
    }
    // After the entry exists, so the chat made for it finds it.
    if (send->createChatWith) screen_.createChatInBackground(*send->createChatWith, send->messageId);
    if (screen_.scrollToBottom) screen_.scrollToBottom();
    // Must come before process(), which can reach flush() in the same call for an image in an
    // existing chat. Queued afterwards, the record would miss that flush and wait for a later one.
    order_.push_back(send);
    process(send);
}

// Replaces a temporary conversation id with the real one before anything is sent. Images, voice
// notes and documents are ready at once after that, while a video becomes ready when its details
// arrive.
void AttachmentSender::process(const OutgoingPtr& send)
{
    withChat(send, [this, send](const QString& chatId) {
        send->conversationId = chatId;
        if (isType(send->type, "video")) {
            gatherVideo(send);
            return;
        }
        if (isType(send->type, "document")) send->fileSize = lengthOrZero(send->path);
        ready(send);
    });
}

void AttachmentSender::withChat(const OutgoingPtr& send, std::function<void(const QString&)> then)
{
    if (!send->conversationId.startsWith(QLatin1String("temp_"))) return then(send->conversationId);
    // The chat may have come since the temporary id was made, in which case there is nothing to
    // wait for.
    if (const std::optional<QString> shown = screen_.currentChatId(); shown && !shown->isEmpty())
        return then(*shown);
    auto waiter = std::make_shared<Waiter>();
    waiter->go = std::move(then);
    const bool early = isType(send->type, "image") || isType(send->type, "voice");
    waiter->timeoutText = QString::fromLatin1(early ? imageTimeout : creationTimeout);
    const QString id = send->messageId;
    waiter->deadline = clock_.start(chatWaitMs, this, [this, id, send] {
        // take() settles the race with chatIdChanged(): whichever empties the slot first acts, and
        // the other finds nothing. On a timeout the record is dropped before flush(), so that it
        // leaves the queue and the sends behind it can go.
        const std::shared_ptr<Waiter> gone = waiting_.take(id);
        if (!gone) return;
        send->dropped = true;
        settle(id, gone->timeoutText, false);
        flush();
    });
    waiting_.insert(id, waiter);
}

void AttachmentSender::chatIdChanged(const QString& chatId)
{
    if (chatId.isEmpty() || chatId.startsWith(QLatin1String("temp_"))) return;
    // The map is emptied before the loop, so waiters added or removed by a callback cannot disturb
    // it. It is keyed by message id and does not keep the order of sending; order_ restores that
    // in flush().
    const auto waiting = std::exchange(waiting_, {});
    for (const std::shared_ptr<Waiter>& waiter : waiting) {
        waiter->deadline.reset();
        waiter->go(chatId);
    }
}

void AttachmentSender::gatherVideo(const OutgoingPtr& send)
{
    send->fileSize = lengthOrZero(send->path);
    QFuture<VideoSendDetails> details;
    try {
        details = services_.videoDetails(send->messageId, send->path);
    } catch (...) {
        // An exception thrown by the call itself becomes a failed future, so the handler below
        // deals with both kinds of failure.
        details = QtFuture::makeExceptionalFuture<VideoSendDetails>(std::current_exception());
    }
    QPointer<AttachmentSender> self(this);
    chat::onFutureReply(details, pending_.get(), [self, send](QFuture<VideoSendDetails> done) {
        QString error;
        // Details are optional: a failure is logged, `video` keeps its defaults and the video is
        // still sent.
        if (std::optional<VideoSendDetails> got = chat::futureResult(done, error)) send->video = *got;
        if (!error.isEmpty()) Logger::error(QStringLiteral("Video metadata: ") + error);
        if (self) self->ready(send);
    });
}

void AttachmentSender::ready(const OutgoingPtr& send)
{
    send->ready = true;
    flush();
}

// Sends strictly from the front, so messages reach the service in the order they were chosen. If a
// video is still gathering details and an image behind it is ready, the image waits; once the
// video is ready, both go in one pass.
void AttachmentSender::flush()
{
    while (!order_.empty() && (order_.front()->ready || order_.front()->dropped)) {
        const OutgoingPtr next = order_.front();
        // Taken off the queue before the call, so a flush started from within callService() would
        // not find it again.
        order_.pop_front();
        if (!next->dropped) callService(next);
    }
}

void AttachmentSender::callService(const OutgoingPtr& send)
{
    chat::MediaSendRequest request;
    request.type = send->type;
    request.conversationId = send->conversationId;
    request.filePath = send->path;
    if (isType(send->type, "image") || isType(send->type, "video"))
        request.caption = AttachmentRules::serviceCaption(send->caption, send->viewOnce);
    if (isType(send->type, "video")) {
        request.thumbnailPath = send->video.thumbnailPath;
        request.dimensions = send->video.dimensions;
        request.fileSize = send->fileSize;
    } else if (isType(send->type, "document")) {
        request.fileName = send->fileName;
        request.mimeType = send->mimeType;
        request.fileSize = send->fileSize;
    } else if (isType(send->type, "voice")) {
        request.durationMs = send->durationMs;
        request.waveform = send->waveform;
    }
    // The service gets the id of the pending entry, so its answer and the entry concern the same
    // message.
    request.options.providedMessageId = send->messageId;
    request.options.replyToMessageId = send->replyToMessageId;
    request.options.replyPreviewContent = send->replyPreview;
    request.options.replyMediaPath = send->replyMediaPath;
    request.options.replyMessageType = send->replyType;
    // The recipient is named for direct chats alone; a group send leaves it unset even if args_
    // holds a user id.
    if (!args_.isGroup && args_.otherUserId && !args_.otherUserId->isEmpty()) request.options.recipientId = args_.otherUserId;

    QFuture<bool> sent;
    try {
        sent = services_.sendMedia(request);
    } catch (...) {
        sent = QtFuture::makeExceptionalFuture<bool>(std::current_exception());
    }
    // The pending list outlives the screen: the answer marks the entry even then.
    QPointer<AttachmentSender> self(this);
    // The list is the reply's context, so the reply holds no reference of its own.
    chat::PendingMessages* pending = pending_.get();
    const QString id = send->messageId;
    chat::onFutureReply(sent, pending, [self, pending, id](QFuture<bool> done) {
        QString error = chat::futureFailure(done);
        bool ok = false;
        if (error.isEmpty()) {
            // The result is read after a check that there is one, since a future can finish
            // without any. No result and a result of false both become "Upload failed".
            ok = done.resultCount() > 0 && done.result();
            if (!ok) error = QStringLiteral("Upload failed");
        }
        if (ok) pending->updateMessageStatus(id);
        else pending->markAsFailed(id, error);
        if (self) emit self->sendSettled(id, ok);
    });
}

void AttachmentSender::settle(const QString& messageId, const QString& error, bool sent)
{
    // The list is updated before the signal, so a listener that reads the entry finds its new
    // state.
    if (sent) pending_->updateMessageStatus(messageId);
    else pending_->markAsFailed(messageId, error);
    emit sendSettled(messageId, sent);
}

}  // namespace orvo
