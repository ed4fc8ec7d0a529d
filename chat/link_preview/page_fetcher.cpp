/*
 * Hands the request unchanged to fetchWith, along with the module that linkPreviewModule returns.
 */
#include "chat/link_preview/page_fetcher.h"

#include "chat/link_preview/link_preview_module.h"

namespace orvo::chat {

FetchResult PageFetcher::fetch(const QUrl& url, const FetchLimits& limits, const FetchSettings& settings)
{
    return fetchWith(linkPreviewModule(), url, limits, settings);
}

}  // namespace orvo::chat
