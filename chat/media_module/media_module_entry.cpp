// The media module's entry: the table of what it gives the program.
#include "chat/media_module/camera_capture_dialog.h"
#include "chat/media_module/media_module_api.h"
#include "chat/media_module/video_reader.h"
#include "chat/media_module/voice_note_aac.h"
#include "chat/voice/qt_microphone_recorder.h"

namespace {

orvo::chat::MicrophoneRecorder* makeModuleMicrophone() { return new orvo::chat::QtMicrophoneRecorder; }

bool moduleHasCamera() { return orvo::CameraCaptureDialog::hasCamera(); }

QDialog* makeModuleCameraCapture(bool video, std::function<void(const std::optional<QString>&)> done,
                                 std::function<void(bool, const QString&)> log, QWidget* parent)
{
    using Mode = orvo::CameraCaptureDialog::Mode;
    // Both callbacks are moved on into the dialog, so the copies held here are spent after this
    // line.
    return new orvo::CameraCaptureDialog(video ? Mode::video : Mode::photo, std::move(done), std::move(log), parent);
}

orvo::media::MediaModuleApi makeMediaModuleApi()
{
    orvo::media::MediaModuleApi api;
    // Filled by position, so the order must match the fields of MpvCalls. Most mix-ups fail to
    // compile, but mpv_set_property and mpv_get_property have the same signature: swapped, they
    // would build and then read where a write was meant.
    api.mpv = {&mpv_create,           &mpv_initialize,        &mpv_terminate_destroy,   &mpv_set_option_string,
               &mpv_set_property,     &mpv_get_property,      &mpv_observe_property,    &mpv_command,
               &mpv_command_async,    &mpv_wait_event,        &mpv_set_wakeup_callback, &mpv_request_log_messages,
               &mpv_error_string};
    api.encodeVoiceNote = &orvo::media::encodeVoiceNoteAac;
    api.videoSize = &orvo::media::readVideoSize;
    api.videoThumbnail = &orvo::media::writeVideoThumbnail;
    api.makeMicrophoneRecorder = &makeModuleMicrophone;
    api.hasCamera = &moduleHasCamera;
    api.makeCameraCapture = &makeModuleCameraCapture;
    return api;
}

}  // namespace

// C linkage keeps the name unmangled, so it equals the string in ORVO_MEDIA_MODULE_ENTRY.
extern "C" __attribute__((visibility("default"))) const void* orvo_media_module_api(int abi)
{
    // Built by the first call and kept, so each matching caller gets the same pointer.
    static const orvo::media::MediaModuleApi api = makeMediaModuleApi();
    return abi == orvo::media::kMediaModuleAbi ? &api : nullptr;
}
