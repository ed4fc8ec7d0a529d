/*
 * Each setter writes into one shared state struct and emits stateChanged without comparing old and
 * new values, so listeners hear repeats too. startRecording takes the wake lock; sending and
 * cancelling both finish through stopRecording, which releases it.
 */
#include "chat/state/message_input.h"

#include "chat/state/screen_wake_lock.h"

namespace orvo::chat {

MessageInput::MessageInput(ScreenWakeLock& wakeLock, QObject* parent) : QObject(parent), wakeLock_(wakeLock) {}

MessageInput::~MessageInput()
{
    // A recording that outlives its composer must not keep the display awake.
    if (state_.isRecording) wakeLock_.disable();
}

void MessageInput::publish() { emit stateChanged(); }

void MessageInput::setHasText(bool hasText)
{
    state_.hasText = hasText;
    publish();
}

void MessageInput::startRecording()
{
    wakeLock_.enable();
    state_.isRecording = true;
    state_.isLocked = false;
    publish();
}

void MessageInput::lockRecording()
{
    state_.isLocked = true;
    publish();
}

void MessageInput::updateRecordingDuration(std::chrono::milliseconds duration)
{
    state_.recordingDuration = duration;
    publish();
}

void MessageInput::stopRecording()
{
    wakeLock_.disable();
    state_.isRecording = false;
    state_.isLocked = false;
    state_.recordingDuration = std::chrono::milliseconds(0);
    publish();
}

void MessageInput::sendRecording()
{
    // Runs on a copy of the stored function, so the action may replace the callbacks while it
    // runs. It comes before stopRecording, which zeroes the duration, so the action can still read
    // it; an unset callback is skipped.
    if (const auto send = state_.sendRecordingCallback) send();
    stopRecording();
}

void MessageInput::cancelRecording()
{
    if (const auto cancel = state_.cancelRecordingCallback) cancel();
    stopRecording();
}

void MessageInput::setRecordingCallbacks(std::function<void()> send, std::function<void()> cancel)
{
    state_.sendRecordingCallback = std::move(send);
    state_.cancelRecordingCallback = std::move(cancel);
    publish();
}

}  // namespace orvo::chat
