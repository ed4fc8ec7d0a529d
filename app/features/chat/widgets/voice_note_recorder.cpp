/*
 * Adapts the recording service and the voice player to the recorder interface. Permission
 * requests, start, stop and cancel go through `service()`, which connects the service's signals to
 * this object's own before the first command reaches it.
 */
#include "app/features/chat/widgets/voice_note_recorder.h"

#include "chat/voice/voice_message_manager.h"
#include "chat/voice/voice_recording_service.h"

#include <QPointer>

namespace orvo {

ServiceVoiceNoteRecorder::ServiceVoiceNoteRecorder(chat::VoiceRecordingService* service,
                                                   chat::VoiceMessageManager* player, QObject* parent)
    : VoiceNoteRecorder(parent), service_(service), player_(player)
{
}

chat::VoiceRecordingService& ServiceVoiceNoteRecorder::service()
{
    if (!service_) service_ = &chat::VoiceRecordingService::instance();
    // Connected once only: a second connect would deliver each change twice.
    if (!wired_) {
        wired_ = true;
        connect(service_, &chat::VoiceRecordingService::recordingStateChanged, this, &VoiceNoteRecorder::recordingChanged);
        connect(service_, &chat::VoiceRecordingService::durationChanged, this, &VoiceNoteRecorder::durationChanged);
        connect(service_, &chat::VoiceRecordingService::amplitudesChanged, this, &VoiceNoteRecorder::levelsChanged);
    }
    return *service_;
}

// The desktop asks for no microphone permission: an input device is checked at start.
bool ServiceVoiceNoteRecorder::hasPermission() { return true; }

// The answer comes at once, before this returns; a null `context` gets none.
void ServiceVoiceNoteRecorder::requestPermission(QObject* context, std::function<void(std::optional<bool>)> done)
{
    const bool granted = service().requestMicrophonePermission();
    if (QPointer<QObject>(context) && done) done(granted);
}

void ServiceVoiceNoteRecorder::start(QObject* context, std::function<void(std::optional<QString>)> done)
{
    // Taken before the start, so a context destroyed while recording starts is noticed and `done`
    // is not run. `done` otherwise runs inside this call, so the caller's state must be ready
    // beforehand.
    QPointer<QObject> guard(context);
    const std::optional<QString> error = service().startRecording();
    if (guard && done) done(error);
}

void ServiceVoiceNoteRecorder::stop(QObject* context, std::function<void(std::optional<QString>)> done)
{
    service().stopRecording(context, std::move(done));
}

void ServiceVoiceNoteRecorder::cancel() { service().cancelRecording(); }

// Leaves `service()` alone, so stopping playback neither looks up the recording service nor
// connects its signals.
void ServiceVoiceNoteRecorder::stopPlayback()
{
    (player_ ? *player_ : chat::VoiceMessageManager::instance()).stop();
}

}  // namespace orvo
