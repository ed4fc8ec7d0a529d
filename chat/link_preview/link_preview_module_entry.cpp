// The link preview module's entry: the table of what it gives the program.
#include "chat/link_preview/curl_page_fetcher.h"
#include "chat/link_preview/html_head_reader.h"
#include "chat/link_preview/link_preview_module_api.h"

namespace {

// Has the signature of the table's fetch; result must point to a live object, which is overwritten
// whole.
void moduleFetch(const QUrl& url, const orvo::chat::FetchLimits& limits, const orvo::chat::FetchSettings& settings,
                 orvo::chat::FetchResult* result)
{
    *result = orvo::chat::CurlPageFetcher::fetch(url, limits, settings);
}

void moduleReadPageHead(const QByteArray& utf8, orvo::chat::PageHeadTexts* texts)
{
    *texts = orvo::chat::readPageHead(utf8);
}

}  // namespace

// C linkage keeps the name unmangled, so it must stay equal to ORVO_LINK_PREVIEW_MODULE_ENTRY, the
// string the loader is given.
extern "C" __attribute__((visibility("default"))) const void* orvo_link_preview_module_api(int abi)
{
    // Static, so the returned pointer outlives the call; the values follow the order of the
    // struct's fields.
    static const orvo::chat::LinkPreviewModuleApi api{orvo::chat::kLinkPreviewModuleAbi,
                                                      sizeof(orvo::chat::LinkPreviewModuleApi), &moduleFetch,
                                                      &moduleReadPageHead};
    return abi == orvo::chat::kLinkPreviewModuleAbi ? &api : nullptr;
}
