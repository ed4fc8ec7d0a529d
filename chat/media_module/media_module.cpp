/*
 * Loads the media module once through the shared loader and builds microphones from it. A null
 * `api` in the loaded result decides the path: with a table the module's own recorder is returned,
 * without one a substitute that refuses every start with the loader's reason.
 */
#include "chat/media_module/media_module.h"

#include "base/module_loader/module_loader.h"
#include "chat/utils/logger.h"

namespace orvo::media {

namespace {

constexpr modules::ModuleSpec kMediaModule{"orvo_media.so", "media module", ORVO_MEDIA_MODULE_ENTRY, kMediaModuleAbi};

// What records without the module: nothing, saying why.
class UnavailableMicrophone final : public chat::MicrophoneRecorder {
public:
    explicit UnavailableMicrophone(QString why) : why_(std::move(why)) {}
    // Not known without the module: start() tells the user why it cannot record.
    bool hasInputDevice() override { return true; }
    std::optional<QString> start(const QString&, const chat::RecordingSettings&) override { return why_; }
    std::optional<double> levelDbfs() override { return std::nullopt; }
    std::optional<QString> stop() override { return std::nullopt; }

private:
    QString why_;
};

}  // namespace

const LoadedMediaModule& mediaModule()
{
    return modules::loadModuleOnce<LoadedMediaModule>(kMediaModule, [](const QString& error) {
        if (error.isEmpty()) chat::Logger::info(QStringLiteral("Media module loaded"));
        else chat::Logger::error(QStringLiteral("Media module not loaded: ") + error);
    });
}

std::unique_ptr<chat::MicrophoneRecorder> makeMicrophoneRecorder(const LoadedMediaModule& module)
{
    // The factory hands over a raw pointer that the caller owns, so it is wrapped at once. `api`
    // alone picks the branch; `error` is read only when it is null.
    if (module.api) return std::unique_ptr<chat::MicrophoneRecorder>(module.api->makeMicrophoneRecorder());
    const QString why = QStringLiteral("Voice recording is not available: ") + module.error;
    chat::Logger::error(why);
    return std::make_unique<UnavailableMicrophone>(why);
}

}  // namespace orvo::media
