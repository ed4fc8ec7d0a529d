#include "chat/link_preview/link_preview_module.h"

#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace orvo::chat {

namespace {

constexpr const char* kLinkPreviewModuleFile = "orvo_link_preview.so";

// The folder of the binary this code is linked into: data/ for the shipped
// application module.
QString linkPreviewLoaderFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&linkPreviewLoaderFolder), &info) == 0 || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

LoadedLinkPreviewModule locateLinkPreviewModule()
{
    const QStringList candidates = linkPreviewModuleCandidates();
    for (const QString& file : candidates) {
        if (QFileInfo(file).isFile()) return openLinkPreviewModule(file);
    }
    return {nullptr, QStringLiteral("the link preview module is missing (looked for %1)")
                         .arg(candidates.join(QStringLiteral(", ")))};
}

}  // namespace

QStringList linkPreviewModuleCandidates()
{
    QStringList candidates;
    const auto add = [&candidates](const QString& folder) {
        if (folder.isEmpty()) return;
        const QString file = QDir(folder).absoluteFilePath(QLatin1String(kLinkPreviewModuleFile));
        if (!candidates.contains(file)) candidates.append(file);
    };
    add(linkPreviewLoaderFolder());
    if (QCoreApplication::instance()) add(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
#ifdef ORVO_LINK_PREVIEW_MODULE_BUILD_DIR
    add(QStringLiteral(ORVO_LINK_PREVIEW_MODULE_BUILD_DIR));
#endif
    return candidates;
}

LoadedLinkPreviewModule openLinkPreviewModule(const QString& file)
{
    if (!QFileInfo(file).isFile()) return {nullptr, QStringLiteral("%1 is missing").arg(file)};
    // Never unloaded: fetches on workers may still run its code.
    QLibrary library(file);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) return {nullptr, library.errorString()};
    const auto entry = reinterpret_cast<OrvoLinkPreviewModuleEntry>(library.resolve(ORVO_LINK_PREVIEW_MODULE_ENTRY));
    if (!entry) return {nullptr, QStringLiteral("%1 is not the link preview module").arg(file)};
    const LinkPreviewModuleApi* api = entry(kLinkPreviewModuleAbi);
    if (!api || api->abi != kLinkPreviewModuleAbi || api->size != sizeof(LinkPreviewModuleApi))
        return {nullptr, QStringLiteral("%1 is from another build of the program").arg(file)};
    return {api, {}};
}

const LoadedLinkPreviewModule& linkPreviewModule()
{
    static const LoadedLinkPreviewModule loaded = [] {
        LoadedLinkPreviewModule found = locateLinkPreviewModule();
        if (found.api) Logger::info(QStringLiteral("Link preview module loaded"));
        else Logger::error(QStringLiteral("Link previews are not available: ") + found.error);
        return found;
    }();
    return loaded;
}

FetchResult fetchWith(const LoadedLinkPreviewModule& module, const QUrl& url, const FetchLimits& limits,
                      const FetchSettings& settings)
{
    FetchResult result;
    if (!module.api) {
        result.error = FetchError::Network;
        return result;
    }
    module.api->fetch(url, limits, settings, &result);
    return result;
}

PageHeadTexts readPageHeadWith(const LoadedLinkPreviewModule& module, const QByteArray& utf8)
{
    PageHeadTexts texts;
    if (module.api) module.api->readPageHead(utf8, &texts);
    return texts;
}

}  // namespace orvo::chat
