// What the link preview module (data/orvo_link_preview.so) gives the program:
// the bounded page and picture fetch over libcurl and the HTML5 parser's read
// of a page's preview texts (gumbo). Only the module links libcurl (with its
// HTTP/2, SSH and RTMP libraries) and gumbo; it is loaded the first time a
// link preview or an avatar is fetched, so a start maps neither. Both sides
// are built from this header in one tree.
#pragma once

#include "chat/link_preview/html_head_reader.h"
#include "chat/link_preview/page_fetcher.h"

#include <cstddef>

namespace orvo::chat {

// Bumped whenever the table below changes; a module of another build is refused.
inline constexpr int kLinkPreviewModuleAbi = 1;

struct LinkPreviewModuleApi {
    int abi = kLinkPreviewModuleAbi;
    std::size_t size = sizeof(LinkPreviewModuleApi);
    void (*fetch)(const QUrl& url, const FetchLimits& limits, const FetchSettings& settings, FetchResult* result) = nullptr;
    void (*readPageHead)(const QByteArray& utf8, PageHeadTexts* texts) = nullptr;
};

}  // namespace orvo::chat

// The module's one exported symbol: its table, or null for another `abi`.
#define ORVO_LINK_PREVIEW_MODULE_ENTRY "orvo_link_preview_module_api"
