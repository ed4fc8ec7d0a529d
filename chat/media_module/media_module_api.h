// What the media module (data/orvo_media.so) gives the program: the libmpv
// calls its players make, the voice note encoder and the video reader. Only
// the module links libmpv and the ffmpeg libraries, and it is loaded the first
// time one of them is used, so a start that never plays, records or receives a
// video maps none of them. Both sides are built from this header in one tree.
#pragma once

#include <QString>

#include <cstddef>

#include <mpv/client.h>

namespace orvo::media {

// Bumped whenever the table below changes; a module of another build is refused.
inline constexpr int kMediaModuleAbi = 1;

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
};

}  // namespace orvo::media

// The module's one exported symbol: its table, or null for another `abi`.
#define ORVO_MEDIA_MODULE_ENTRY "orvo_media_module_api"
using OrvoMediaModuleEntry = const orvo::media::MediaModuleApi* (*)(int abi);
