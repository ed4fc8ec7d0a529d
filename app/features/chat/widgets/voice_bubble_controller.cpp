/*
 * Stands between the voice bubbles and the playback and transfer objects. A tap comes in through
 * `act` and is passed on; playback answers with state changes, which `onPlayback` stores in
 * `state_` and `shown_` before it repaints the rows concerned. The bubbles then read those two
 * while painting. When playback asks for the next note, its id waits in `pendingNext_` until its
 * bubble is shown or another state arrives.
 */
#include "app/features/chat/widgets/voice_bubble_controller.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/media_bubble_face.h"
#include "app/features/chat/widgets/voice_note_transfers.h"

#include "chat/utils/logger.h"
#include "chat/voice/audio_playback.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/voice/voice_waveform_cache.h"

#include <cmath>

namespace orvo {

VoiceBubbleController::VoiceBubbleController(VoiceNoteParts parts, ConversationListView& list, MessageLookup messageOf,
                                             QObject* parent)
    : QObject(parent), parts_(parts), list_(&list), messageOf_(std::move(messageOf))
{
    if (parts_.playback) {
        // Taken over at once, so a note that is already loaded shows its position before the next
        // state change.
        state_ = parts_.playback->state();
        shown_ = state_.progress();
        connect(parts_.playback, &chat::AudioPlayback::stateChanged, this, &VoiceBubbleController::onPlayback);
    }
    // One speed for every note: every voice bubble shows the new one.
    if (parts_.speed) {
        connect(parts_.speed, &chat::CurrentPlaybackSpeed::speedChanged, this, [this] {
            if (list_) list_->viewport()->update();
        });
    }
}

VoiceBubbleController::~VoiceBubbleController() = default;

double VoiceBubbleController::shownProgress(const QString& messageId) const
{
    // `shown_` belongs to the loaded note alone; with none loaded, no id matches.
    return state_.messageId == messageId ? shown_ : 0.0;
}

bool VoiceBubbleController::isPlaying(const QString& messageId) const
{
    return state_.messageId == messageId && state_.status == chat::AudioPlaybackStatus::playing;
}

double VoiceBubbleController::speed() const { return parts_.speed ? parts_.speed->speed() : 1.0; }

QList<double> VoiceBubbleController::levels(const QString& messageId, const std::optional<QString>& text)
{
    // Without the cache the stored text is parsed on each call.
    if (!parts_.waveforms) return chat::VoiceWaveformCache::parse(text);
    return parts_.waveforms->levels(messageId, text);
}

void VoiceBubbleController::onPlayback(const chat::AudioPlaybackState& state)
{
    const chat::AudioPlaybackState before = state_;
    // Stored before any repaint, since the bubbles read `state_` when they paint; `before` keeps
    // the old note's id for its own repaint.
    state_ = state;
    const bool sameNote = before.messageId == state.messageId;
    const double progress = state.messageId ? state.progress() : 0.0;
    if (!sameNote || before.status != state.status) {
        // Another note or another status: both bubbles change their control.
        shown_ = progress;
        if (before.messageId) repaint(*before.messageId);
        // For the same note the line above has already asked for the repaint.
        if (state.messageId && !sameNote) repaint(*state.messageId);
    } else if (state.messageId && std::abs(progress - shown_) > 0.01) {
        // Compared with the progress last shown, not last received, so small steps add up: from
        // 0.500, reports of 0.504 and 0.508 are passed over and 0.512 repaints.
        shown_ = progress;
        repaint(*state.messageId);
    }
    if (state.status == chat::AudioPlaybackStatus::error && state.messageId && messageOf_(*state.messageId))
        emit failed(chat_text::voiceError(state.error.value_or(QStringLiteral("Failed to play voice message"))));
    // Any new state drops a note still waiting, so it cannot start after playback has moved on to
    // something else.
    pendingNext_.reset();
    if (state.status == chat::AudioPlaybackStatus::autoPlayNext && state.nextMessageId) {
        pendingNext_ = state.nextMessageId;
        startNextIfShown();
    }
}

void VoiceBubbleController::startNextIfShown()
{
    if (!pendingNext_ || !list_ || !parts_.playback) return;
    // A copy, because `pendingNext_` is cleared below while the id is still needed.
    const QString next = *pendingNext_;
    // A bubble that is not shown does not start.
    if (list_->bubbleRectOf(next).isEmpty()) return;
    const chat::Message* m = messageOf_(next);
    if (!m) return;
    // Cleared only once the bubble is shown and the message found; until then the note keeps
    // waiting. Clearing it before `playMessage` means a further call cannot start the same note
    // twice.
    pendingNext_.reset();
    const QString path = MediaBubbleFace::resolve(m->mediaPath);
    if (!path.isEmpty()) parts_.playback->playMessage(path, next);
}

void VoiceBubbleController::repaint(const QString& messageId)
{
    if (!list_) return;
    ++repaints_;
    list_->repaintMessage(messageId);
}

void VoiceBubbleController::act(const QString& messageId, VoiceAction action, double fraction)
{
    // A tap on a message that can no longer be found does nothing.
    const chat::Message* m = messageOf_(messageId);
    if (!m) return;
    VoiceNoteTransfers* transfers = parts_.transfers;
    const QString path = m->mediaPath.value_or(QString());
    switch (action) {
    case VoiceAction::play:
        // A downloaded note is stored relative to the chat's folder.
        if (!path.isEmpty() && parts_.playback) parts_.playback->togglePlayback(MediaBubbleFace::resolve(m->mediaPath), messageId);
        break;
    case VoiceAction::pause:
        if (parts_.playback) parts_.playback->pause();
        break;
    // The fraction is held to 0 to 1 and turned into whole milliseconds: 0.25 of 8000 ms seeks to
    // 2000, and 1.3 to the end at 8000. A note whose length is still 0 is left alone.
    case VoiceAction::seek:
        // Only the loaded note seeks; a tap never starts one.
        if (parts_.playback && state_.messageId == messageId && state_.durationMs >= 1)
            parts_.playback->seekTo(std::llround(double(state_.durationMs) * std::clamp(fraction, 0.0, 1.0)));
        break;
    case VoiceAction::cycleSpeed:
        if (parts_.player) parts_.player->cyclePlaybackSpeed();
        // Comes after the player's step; the chips read their speed from this object and not from
        // the player.
        if (parts_.speed) parts_.speed->refreshSpeed();
        break;
    case VoiceAction::cancelUpload:
        if (transfers) transfers->cancelUpload(messageId);
        break;
    case VoiceAction::cancelDownload:
        if (transfers) transfers->cancelDownload(messageId);
        break;
    case VoiceAction::retryDownload:
        if (transfers && !transfers->retryDownload(messageId)) emit failed(chat_text::pick("Failed to retry download", "تعذرت إعادة محاولة التنزيل"));
        break;
    case VoiceAction::retrySend: retrySend(*m); break;
    case VoiceAction::resend: resend(*m); break;
    case VoiceAction::none: break;
    }
}

void VoiceBubbleController::retrySend(const chat::Message& m)
{
    const QString path = m.mediaPath.value_or(QString());
    if (path.isEmpty()) {
        chat::Logger::warning(QStringLiteral("Cannot retry: No audio path"));
        return;
    }
    VoiceNoteTransfers* transfers = parts_.transfers;
    if (!transfers) return;
    // The order counts: the cancelled flag goes first, then the message is marked pending, and
    // only then is it sent. If the marking fails, the user is told and nothing is sent.
    transfers->clearCancelledFlag(m.id);
    if (!transfers->markUploadPending(m.id)) {
        emit failed(chat_text::pick("Failed to retry sending", "تعذرت إعادة محاولة الإرسال"));
        return;
    }
    // Sent under the message's own id. An unknown length goes out as 0 here, while `resend` does
    // nothing without one.
    transfers->sendVoice({m.conversationId, path, m.mediaDuration.value_or(0), levels(m.id, m.waveformData), m.id});
}

void VoiceBubbleController::resend(const chat::Message& m)
{
    // Without a known length, or without the file, there is nothing to send again.
    if (!m.mediaDuration || !parts_.transfers || m.mediaPath.value_or(QString()).isEmpty()) return;
    // Unlike `retrySend`, this does not mark the upload pending first, so there is no failure to
    // report.
    parts_.transfers->clearCancelledFlag(m.id);
    parts_.transfers->sendVoice(
        {m.conversationId, m.mediaPath.value_or(QString()), *m.mediaDuration, levels(m.id, m.waveformData), m.id});
}

}  // namespace orvo
