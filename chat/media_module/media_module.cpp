#include "chat/media_module/media_module.h"

#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace orvo::media {

namespace {

constexpr const char* kModuleFile = "orvo_media.so";

// The folder of the binary this code is linked into: data/ for the shipped
// application module.
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownFolder), &info) == 0 || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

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

LoadedMediaModule locateMediaModule()
{
    const QStringList candidates = mediaModuleCandidates();
    for (const QString& file : candidates) {
        if (QFileInfo(file).isFile()) return openMediaModule(file);
    }
    return {nullptr, QStringLiteral("the media module is missing (looked for %1)").arg(candidates.join(QStringLiteral(", ")))};
}

}  // namespace

QStringList mediaModuleCandidates()
{
    QStringList candidates;
    const auto add = [&candidates](const QString& folder) {
        if (folder.isEmpty()) return;
        const QString file = QDir(folder).absoluteFilePath(QLatin1String(kModuleFile));
        if (!candidates.contains(file)) candidates.append(file);
    };
    add(ownFolder());
    if (QCoreApplication::instance()) add(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
#ifdef ORVO_MEDIA_MODULE_BUILD_DIR
    add(QStringLiteral(ORVO_MEDIA_MODULE_BUILD_DIR));
#endif
    return candidates;
}

LoadedMediaModule openMediaModule(const QString& file)
{
    if (!QFileInfo(file).isFile()) return {nullptr, QStringLiteral("%1 is missing").arg(file)};
    // Never unloaded: players and encoders run its code for the process's life.
    QLibrary library(file);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) return {nullptr, library.errorString()};
    const auto entry = reinterpret_cast<OrvoMediaModuleEntry>(library.resolve(ORVO_MEDIA_MODULE_ENTRY));
    if (!entry) return {nullptr, QStringLiteral("%1 is not the media module").arg(file)};
    const MediaModuleApi* api = entry(kMediaModuleAbi);
    if (!api || api->abi != kMediaModuleAbi || api->size != sizeof(MediaModuleApi)) return {nullptr, QStringLiteral("%1 is from another build of the program").arg(file)};
    return {api, {}};
}

const LoadedMediaModule& mediaModule()
{
    static const LoadedMediaModule loaded = [] {
        LoadedMediaModule found = locateMediaModule();
        if (found.api) chat::Logger::info(QStringLiteral("Media module loaded"));
        else chat::Logger::error(QStringLiteral("Media module not loaded: ") + found.error);
        return found;
    }();
    return loaded;
}

std::unique_ptr<chat::MicrophoneRecorder> makeMicrophoneRecorder(const LoadedMediaModule& module)
{
    if (module.api) return std::unique_ptr<chat::MicrophoneRecorder>(module.api->makeMicrophoneRecorder());
    const QString why = QStringLiteral("Voice recording is not available: ") + module.error;
    chat::Logger::error(why);
    return std::make_unique<UnavailableMicrophone>(why);
}

}  // namespace orvo::media
