/*
 * Binds a conversation screen's voice note controls to one chat session. The constructor builds
 * the playback, speed and transfer objects, then publishes them as raw pointers in `parts_`, which
 * are good only while this object lives. `Transfers` holds the session by shared pointer and looks
 * up the manager it needs afresh for each request, since the session can end between two of them.
 * Sends, upload cancels and status writes are started and not waited for; their failures reach the
 * log through continuations that capture just the message id.
 */
#include "app/features/chat/pages/voice_note_sending.h"

#include "app/features/chat/widgets/voice_note_transfers.h"

#include "chat/media/background_download_manager.h"
#include "chat/services/chat_sending.h"
#include "chat/services/chat_session.h"
#include "chat/services/media_message_sender.h"
#include "chat/transfer/background_upload_manager.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/utils/logger.h"
#include "chat/voice/audio_playback.h"
#include "chat/voice/voice_message_manager.h"

#include <QCoreApplication>

#include <chrono>

namespace orvo {

namespace {

// Both values go into one `arg` call, so a "%2" inside an error text is not taken for a
// placeholder. With "send (timeout)" and "m1" the line reads "Voice note send (timeout) for m1
// failed".
void logFailure(const QString& what, const QString& messageId)
{
    chat::Logger::warning(QStringLiteral("Voice note %1 for %2 failed").arg(what, messageId));
}

}  // namespace

class SessionVoiceNotes::Transfers final : public VoiceNoteTransfers {
public:
    explicit Transfers(std::shared_ptr<chat::ChatSession> session) : session_(std::move(session)) {}
    void sendVoice(const VoiceNoteSend& send) override;
    void cancelUpload(const QString& messageId) override;
    void clearCancelledFlag(const QString& messageId) override;
    bool markUploadPending(const QString& messageId) override;
    void cancelDownload(const QString& messageId) override;
    bool retryDownload(const QString& messageId) override;

private:
    std::shared_ptr<chat::ChatSession> session_;
};

SessionVoiceNotes::SessionVoiceNotes(std::shared_ptr<chat::ChatSession> session, chat::VoiceMessageManager& player,
                                     chat::ProviderMemoryManager& memory)
    : playback_(std::make_unique<chat::AudioPlayback>(player, nullptr, memory)),
      speed_(std::make_unique<chat::CurrentPlaybackSpeed>(player, memory)),
      transfers_(std::make_unique<Transfers>(session))
{
    parts_.playback = playback_.get();
    parts_.speed = speed_.get();
    parts_.player = &player;
    // `session` must still be set here, which is why it was copied into `Transfers` above and not
    // moved. That copy also keeps the session alive for as long as this pointer is handed out.
    parts_.waveforms = &session->waveformCache();
    parts_.transfers = transfers_.get();
}

SessionVoiceNotes::~SessionVoiceNotes() = default;

void SessionVoiceNotes::Transfers::sendVoice(const VoiceNoteSend& send)
{
    // An ended session and one without a sending side both give null here, and null carries on
    // into `media`, so the single check below covers every case.
    chat::ChatSending* sending = session_->isEnded() ? nullptr : session_->sending();
    chat::MediaMessageSender* media = sending ? sending->media() : nullptr;
    // Used for the log alone. The send gets `send.messageId` as it came, so a new note is never
    // sent under the id "new".
    const QString id = send.messageId.value_or(QStringLiteral("new"));
    if (!media) return logFailure(QStringLiteral("send (no sending side)"), id);
    chat::MediaSendOptions options;
    options.providedMessageId = send.messageId;
    // The row says how the send ended; the answer is only logged.
    media->sendVoiceMessage(send.conversationId, std::chrono::milliseconds(send.durationMs), send.path, send.levels, options)
        .then(QCoreApplication::instance(), [id](bool enqueued) {
            // A false answer and an exception take separate paths: an exception skips this step
            // and goes straight to `onFailed`, so one failed send is logged once.
            if (!enqueued) logFailure(QStringLiteral("send"), id);
        })
        .onFailed(QCoreApplication::instance(), [id](const std::exception& e) {
            logFailure(QStringLiteral("send (%1)").arg(QString::fromUtf8(e.what())), id);
        });
}

void SessionVoiceNotes::Transfers::cancelUpload(const QString& messageId)
{
    chat::ChatSending* sending = session_->isEnded() ? nullptr : session_->sending();
    chat::BackgroundUploadManager* uploads = sending ? sending->uploads() : nullptr;
    if (!uploads) return logFailure(QStringLiteral("upload cancel"), messageId);
    uploads->cancelUpload(messageId).onFailed(QCoreApplication::instance(), [messageId](const std::exception&) {
        logFailure(QStringLiteral("upload cancel"), messageId);
    });
}

void SessionVoiceNotes::Transfers::clearCancelledFlag(const QString& messageId)
{
    chat::ChatSending* sending = session_->isEnded() ? nullptr : session_->sending();
    // A missing manager is passed over without a log line here, unlike in `cancelUpload`.
    if (chat::BackgroundUploadManager* uploads = sending ? sending->uploads() : nullptr)
        uploads->clearCancelledFlag(messageId);
}

bool SessionVoiceNotes::Transfers::markUploadPending(const QString& messageId)
{
    if (session_->isEnded()) return false;
    chat::TransferStatusFields fields;
    fields.progress = 0.0;
    chat::MessageTransferState(session_->database())
        .updateMessageUploadStatus(messageId, QStringLiteral("pending"), fields)
        .onFailed(QCoreApplication::instance(), [messageId](const std::exception&) {
            logFailure(QStringLiteral("upload status"), messageId);
        });
    // True means the write was started, not that it is stored: a later failure only reaches the
    // log.
    return true;
}

void SessionVoiceNotes::Transfers::cancelDownload(const QString& messageId)
{
    chat::BackgroundDownloadManager* downloads = session_->isEnded() ? nullptr : session_->downloads();
    if (!downloads) return logFailure(QStringLiteral("download cancel"), messageId);
    downloads->cancelDownload(messageId);
}

bool SessionVoiceNotes::Transfers::retryDownload(const QString& messageId)
{
    // The result tells the caller whether the retry was handed to a manager, not whether the
    // download then succeeds.
    chat::BackgroundDownloadManager* downloads = session_->isEnded() ? nullptr : session_->downloads();
    if (!downloads) return false;
    downloads->retryDownload(messageId);
    return true;
}

}  // namespace orvo
