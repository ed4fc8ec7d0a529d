// The libcurl fetch behind PageFetcher (see page_fetcher.h for what it
// admits and sends). Built only into the link preview module
// (data/orvo_link_preview.so), the one binary that links libcurl. Blocking;
// the calling (worker) thread.
#pragma once

#include "chat/link_preview/page_fetcher.h"

namespace orvo::chat {

class CurlPageFetcher {
public:
    [[nodiscard]] static FetchResult fetch(const QUrl& url, const FetchLimits& limits, const FetchSettings& settings);
};

}  // namespace orvo::chat
