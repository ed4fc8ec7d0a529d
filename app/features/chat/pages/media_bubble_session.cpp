/*
 * Turns each bubble action into a call on the managers the chat session holds, looked up again on
 * every call because the session may not have them. Cancelling an upload and deleting a message
 * return futures that are not waited for; a failure ends in the log and the caller is not told. A
 * resend has two steps, reading the stored message and then handing it to the media sender, and
 * holds the session only weakly in between.
 */
#include "app/features/chat/pages/media_bubble_session.h"

#include "chat/media/background_download_manager.h"
#include "chat/services/chat_sending.h"
#include "chat/services/chat_session.h"
#include "chat/services/database_service.h"
#include "chat/services/media_message_sender.h"
#include "chat/state/future_reply.h"
#include "chat/transfer/background_upload_manager.h"
#include "chat/utils/logger.h"

#include <QCoreApplication>

namespace orvo {

namespace {

void logFailure(QFuture<void> future, const QString& what)
{
    // The application object is the receiver and the text is captured by value, so the reply needs
    // nothing from the services object that started the work.
    chat::onFutureReply(std::move(future), QCoreApplication::instance(), [what](QFuture<void> done) {
        try {
            // A QFuture<void> has no result to read; this call is what rethrows an exception
            // stored in it. Without it a failure would pass unnoticed.
            done.waitForFinished();
        } catch (const std::exception& e) {
            chat::Logger::error(what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    });
}

}  // namespace

SessionMediaBubbleServices::SessionMediaBubbleServices(std::shared_ptr<chat::ChatSession> session)
    : session_(std::move(session))
{
}

void SessionMediaBubbleServices::cancelUpload(const QString& messageId)
{
    chat::ChatSending* sending = session_->sending();
    if (!sending || !sending->uploads()) return chat::Logger::error(QStringLiteral("Cancel upload: no uploads here"));
    logFailure(sending->uploads()->cancelUpload(messageId), QStringLiteral("Cancel upload failed"));
}

void SessionMediaBubbleServices::cancelDownload(const QString& messageId)
{
    if (chat::BackgroundDownloadManager* downloads = session_->downloads()) downloads->cancelDownload(messageId);
    else chat::Logger::error(QStringLiteral("Cancel download: no downloads here"));
}

void SessionMediaBubbleServices::retryDownload(const QString& messageId)
{
    if (chat::BackgroundDownloadManager* downloads = session_->downloads()) downloads->retryDownload(messageId);
    else chat::Logger::error(QStringLiteral("Retry download: no downloads here"));
}

void SessionMediaBubbleServices::resendMedia(const QString& messageId)
{
    chat::ChatSending* sending = session_->sending();
    if (!sending || !sending->media()) return chat::Logger::error(QStringLiteral("Resend: media sending is not available"));
    // Cleared before the read starts, so the cancel mark is gone by the time the message is handed
    // over. Without an upload manager the resend still goes on.
    if (sending->uploads()) sending->uploads()->clearCancelledFlag(messageId);
    // A pending read must not keep the session alive, so the reply locks this and checks the
    // sending parts again.
    std::weak_ptr<chat::ChatSession> weak = session_;
    chat::onFutureReply(sending->data().getMessageById(messageId), QCoreApplication::instance(),
                        [weak, messageId](QFuture<std::optional<chat::Message>> read) {
                            const std::shared_ptr<chat::ChatSession> session = weak.lock();
                            if (!session || !session->sending() || !session->sending()->media()) return;
                            try {
                                // result() rethrows a failed read into the catch below; an empty
                                // row means the store has no message with this id.
                                const std::optional<chat::Message> row = read.result();
                                if (!row) return chat::Logger::error(QStringLiteral("Resend: no message ") + messageId);
                                (void)session->sending()->media()->resend(*row);
                            } catch (const std::exception& e) {
                                chat::Logger::error(QStringLiteral("Resend failed: ") + QString::fromUtf8(e.what()));
                            }
                        });
}

bool SessionMediaBubbleServices::claimViewOnceReport(const QString& messageId)
{
    return session_->claimViewOnceReport(messageId);
}

void SessionMediaBubbleServices::consumeViewOnce(const QString& messageId)
{
    chat::ChatSending* sending = session_->sending();
    if (!sending) return;
    logFailure(sending->data().hardDeleteMessage(messageId), QStringLiteral("Deleting a consumed view-once message failed"));
}

}  // namespace orvo
