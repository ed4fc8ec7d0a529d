// Finds and loads the link preview module on first use (base/module_loader):
// beside the application module (data/ beside `orvo`), or the build tree's
// data/ for programs run from the tree. It stays loaded for the process's
// life: fetches on workers may still run its code. Without it a fetch fails as a network error and a
// page reads as one without preview texts, the reason logged once ("Link
// previews are not available: <why>"); nothing crashes. Any thread.
#pragma once

#include "chat/link_preview/link_preview_module_api.h"

#include <QString>
#include <QStringList>

namespace orvo::chat {

struct LoadedLinkPreviewModule {
    const LinkPreviewModuleApi* api = nullptr;  // null: not loaded, `error` says why
    QString error;
};

// The process's module, loaded by the first call.
[[nodiscard]] const LoadedLinkPreviewModule& linkPreviewModule();

// PageFetcher::fetch and the parser's read, through `module`.
[[nodiscard]] FetchResult fetchWith(const LoadedLinkPreviewModule& module, const QUrl& url, const FetchLimits& limits,
                                    const FetchSettings& settings);
[[nodiscard]] PageHeadTexts readPageHeadWith(const LoadedLinkPreviewModule& module, const QByteArray& utf8);

}  // namespace orvo::chat
