/*
 * Sends fetches and head reads through the function table of the module that linkPreviewModule()
 * loads. PageFetcher::fetch() is defined here, so LinkPageReader's workers reach the module
 * through an ordinary call, and the first such call loads it if nothing did before.
 */
#include "chat/link_preview/link_preview_module.h"

#include "base/module_loader/module_loader.h"
#include "chat/utils/logger.h"

namespace orvo::chat {

namespace {

constexpr modules::ModuleSpec kLinkPreviewModule{"orvo_link_preview.so", "link preview module",
                                                 ORVO_LINK_PREVIEW_MODULE_ENTRY, kLinkPreviewModuleAbi};

}  // namespace

const LoadedLinkPreviewModule& linkPreviewModule()
{
    return modules::loadModuleOnce<LoadedLinkPreviewModule>(kLinkPreviewModule, [](const QString& error) {
        if (error.isEmpty()) Logger::info(QStringLiteral("Link preview module loaded"));
        else Logger::error(QStringLiteral("Link previews are not available: ") + error);
    });
}

FetchResult fetchWith(const LoadedLinkPreviewModule& module, const QUrl& url, const FetchLimits& limits,
                      const FetchSettings& settings)
{
    FetchResult result;
    // Without a table the caller gets an ordinary failed result, so a reader needs no case of its
    // own for an absent module.
    if (!module.api) {
        result.error = FetchError::Network;
        return result;
    }
    module.api->fetch(url, limits, settings, &result);
    return result;
}

// The fetch the rest of the program calls goes through the loaded module.
FetchResult PageFetcher::fetch(const QUrl& url, const FetchLimits& limits, const FetchSettings& settings)
{
    return fetchWith(linkPreviewModule(), url, limits, settings);
}

PageHeadTexts readPageHeadWith(const LoadedLinkPreviewModule& module, const QByteArray& utf8)
{
    // Stays at its defaults, with no text set, when there is no table.
    PageHeadTexts texts;
    if (module.api) module.api->readPageHead(utf8, &texts);
    return texts;
}

}  // namespace orvo::chat
