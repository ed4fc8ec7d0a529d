// Finds and loads the media module on first use. Its home is beside the
// application module (data/ beside `orvo`); programs run from the build tree
// (tests, benchmarks) find it in the tree's data/ folder. It stays loaded for
// the process's life. Any thread.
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

// Loads the module at `file` (not cached); what mediaModule() does with the
// file it finds.
[[nodiscard]] LoadedMediaModule openMediaModule(const QString& file);

// Where mediaModule() looks, first found wins.
[[nodiscard]] QStringList mediaModuleCandidates();

// The module's microphone (Qt Multimedia); without the module, one whose
// start() answers "Voice recording is not available: <why>".
[[nodiscard]] std::unique_ptr<chat::MicrophoneRecorder> makeMicrophoneRecorder(const LoadedMediaModule& module = mediaModule());

}  // namespace orvo::media
