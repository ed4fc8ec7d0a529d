// One bounded HTTP(S) GET of a link preview, over libcurl (in the link preview
// module, loaded at first use), on the calling (worker) thread. Every connection, the first and each redirect's, is
// checked against the address policy with the address actually used, so
// neither a name that resolves to a local address nor a redirect reaches one.
// Redirects are followed here, hop by hop: http and https only, no user
// names or passwords in them. No proxy, cookies, credentials or Referer are
// ever sent. The body is read decoded (gzip counted as what it expands to)
// and only while it has one of the accepted content types.
#pragma once

#include "chat/link_preview/address_policy.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>

namespace orvo::chat {

struct FetchLimits {
    qint64 maxBytes = 0;
    std::chrono::milliseconds timeout{0};  // the whole fetch, redirects included
    int maxRedirects = 0;
    // A page may be cut at maxBytes (its head is what counts); a picture may not.
    bool keepCutBody = false;
    QStringList contentTypes;  // lower case, without parameters
};

struct FetchSettings {
    AddressPolicy policy = AddressPolicy::publicOnly();
    QByteArray userAgent;
    // libcurl's "host:port:connect-host:connect-port" overrides (tests only).
    QStringList connectTo;
    // Set to stop a fetch under way (the reader is going away).
    std::shared_ptr<std::atomic_bool> cancelled;
};

enum class FetchError {
    None,
    BadLink,          // not http(s), no host, or a user name in it
    Refused,          // the address policy refused a connection
    TooManyRedirects,
    WrongType,        // content type not accepted
    TooLarge,         // over maxBytes where a cut body does not count
    TimedOut,
    HttpStatus,       // neither 2xx nor a redirect
    Network,
    Cancelled,
};

struct FetchResult {
    FetchError error = FetchError::None;
    QByteArray body;
    bool cut = false;       // the body stopped at maxBytes
    QUrl finalUrl;          // the address the body came from
    QByteArray contentType; // as the server sent it, parameters included
    int redirects = 0;
    [[nodiscard]] bool ok() const { return error == FetchError::None; }
};

class PageFetcher {
public:
    [[nodiscard]] static FetchResult fetch(const QUrl& url, const FetchLimits& limits, const FetchSettings& settings);
    // http or https, a host, no user info.
    [[nodiscard]] static bool isFetchable(const QUrl& url)
    {
        const QString scheme = url.scheme().toLower();
        return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
               !url.host().isEmpty() && url.userInfo().isEmpty();
    }
};

}  // namespace orvo::chat
