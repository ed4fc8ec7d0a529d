// Finds and loads the media module on first use (base/module_loader): beside
// the application module (data/ beside `orvo`), or the build tree's data/ for
// programs run from the tree. It stays loaded for the process's life: players
// and encoders run its code. Any thread.
#pragma once

#include "chat/media_module/media_module_api.h"

#include <QString>

#include <memory>

namespace orvo::media {

struct LoadedMediaModule {
    const MediaModuleApi* api = nullptr;  // null: not loaded, `error` says why
    QString error;
};

// The process's module, loaded by the first call.
[[nodiscard]] const LoadedMediaModule& mediaModule();

// The module's microphone (Qt Multimedia); without the module, one whose
// start() answers "Voice recording is not available: <why>".
[[nodiscard]] std::unique_ptr<chat::MicrophoneRecorder> makeMicrophoneRecorder(const LoadedMediaModule& module = mediaModule());

}  // namespace orvo::media
