// What the media module (data/orvo_media.so) gives the program: the libmpv
// calls its players make, the voice note encoder, the video reader, the
// microphone and the camera. Only the module links libmpv, the ffmpeg
// libraries and Qt Multimedia, and it is loaded the first time one of them is
// used, so a start that never plays, records or receives media maps none of them. Both sides are built from this header in one tree.
#pragma once

#include "chat/voice/microphone_recorder.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

#include <mpv/client.h>

class QDialog;
class QWidget;

namespace orvo::media {

// Bumped whenever the table below changes; a module of another build is refused.
inline constexpr int kMediaModuleAbi = 2;

// libmpv's calls, as the module links them.
struct MpvCalls {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_get_property) getProperty = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_request_log_messages) requestLogMessages = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
};

struct MediaModuleApi {
    int abi = kMediaModuleAbi;
    std::size_t size = sizeof(MediaModuleApi);
    MpvCalls mpv;
    // A 16-bit PCM WAV to AAC in M4A; false with `error`, and no file left.
    bool (*encodeVoiceNote)(const QString& wavPath, const QString& m4aPath, int bitRatePerChannel,
                            QString* error) = nullptr;
    // The first video stream's size; false with `error`. Gives up after `timeoutMs`.
    bool (*videoSize)(const QString& path, int maxSide, qint64 timeoutMs, int* width, int* height,
                      QString* error) = nullptr;
    // The first decodable frame fitted into size × size, written as a JPEG
    // (through a temporary name); false with `error`.
    bool (*videoThumbnail)(const QString& path, const QString& output, int size, int quality, int maxSide,
                           qint64 timeoutMs, QString* error) = nullptr;
    // Qt Multimedia's parts: the microphone (the caller owns it), whether
    // there is a camera, and the camera's capture dialog (it deletes itself
    // when closed; `done` hears the file or none, `log` what the camera did).
    chat::MicrophoneRecorder* (*makeMicrophoneRecorder)() = nullptr;
    bool (*hasCamera)() = nullptr;
    QDialog* (*makeCameraCapture)(bool video, std::function<void(const std::optional<QString>&)> done,
                                  std::function<void(bool warning, const QString& line)> log,
                                  QWidget* parent) = nullptr;
};

}  // namespace orvo::media

// The module's one exported symbol: its table, or null for another `abi`.
#define ORVO_MEDIA_MODULE_ENTRY "orvo_media_module_api"
