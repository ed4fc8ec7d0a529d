/*
 * Fetches one page over HTTP with libcurl and follows redirects itself, one request per pass of
 * the loop in fetch. Each pass wires a fresh Hop into the one easy handle through configureHop,
 * and performHop runs it while libcurl calls openSocket and onBody with that Hop. A callback stops
 * a request by returning a failure value and notes the reason in the Hop, because libcurl's result
 * code alone would not tell the reasons apart. errorOf therefore looks at the Hop before the code.
 * One deadline covers the whole chain of redirects.
 */
#include "chat/link_preview/curl_page_fetcher.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <mutex>

namespace orvo::chat {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlDeleter>;

// A redirect's own body is thrown away; a long one ends the hop.
constexpr qint64 kRedirectBodyLimit = 64 * 1024;

// What one request of the fetch (the first or a redirect's) saw.
struct Hop {
    const FetchLimits* limits = nullptr;
    const FetchSettings* settings = nullptr;
    CURL* curl = nullptr;
    QByteArray body;
    // Bytes of a redirect's body dropped so far, held against kRedirectBodyLimit.
    qint64 discarded = 0;
    // Set once status and type are judged: by onBody on its first chunk, or by fetch when no chunk
    // came.
    bool checked = false;
    bool redirect = false;
    // More arrived than maxBytes allows; body keeps the part that fitted.
    bool cut = false;
    bool refused = false;
    FetchError error = FetchError::None;
};

// Other 3xx answers, such as 304, are not followed and end as HttpStatus.
bool isRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Drops the parameters and the case: "Text/HTML; charset=utf-8" gives "text/html". A missing
// header gives an empty type.
QByteArray mimeTypeOf(const char* contentType)
{
    if (!contentType)
        return {};
    QByteArray type(contentType);
    const qsizetype semicolon = type.indexOf(';');
    if (semicolon >= 0)
        type.truncate(semicolon);
    return type.trimmed().toLower();
}

// Called once the status line and headers of a hop are in.
void checkStatusAndType(Hop& hop)
{
    hop.checked = true;
    long status = 0;
    curl_easy_getinfo(hop.curl, CURLINFO_RESPONSE_CODE, &status);
    if (isRedirectStatus(status)) {
        hop.redirect = true;
        return;
    }
    if (status < 200 || status > 299) {
        hop.error = FetchError::HttpStatus;
        return;
    }
    const char* contentType = nullptr;
    curl_easy_getinfo(hop.curl, CURLINFO_CONTENT_TYPE, &contentType);
    if (!hop.limits->contentTypes.contains(QString::fromLatin1(mimeTypeOf(contentType))))
        hop.error = FetchError::WrongType;
}

// Any return value other than the chunk's length makes libcurl end the transfer with
// CURLE_WRITE_ERROR, which is how a refused type, a long redirect body and a full buffer all stop
// the download early.
size_t onBody(char* data, size_t size, size_t count, void* userData)
{
    auto& hop = *static_cast<Hop*>(userData);
    const size_t length = size * count;
    if (!hop.checked)
        checkStatusAndType(hop);
    if (hop.error != FetchError::None)
        return 0;
    if (hop.redirect) {
        hop.discarded += qint64(length);
        return hop.discarded > kRedirectBodyLimit ? 0 : length;
    }
    // With maxBytes 100 and 90 bytes held, a chunk of 30 adds 10 and cuts the body; a chunk of
    // exactly 10 fits and leaves it uncut.
    const qint64 room = hop.limits->maxBytes - hop.body.size();
    if (qint64(length) > room) {
        hop.body.append(data, room);
        hop.cut = true;
        return 0;
    }
    hop.body.append(data, qsizetype(length));
    return length;
}

// The address each connection is about to use, redirects included: the
// only place where the name has become an address that cannot change.
curl_socket_t openSocket(void* userData, curlsocktype purpose, curl_sockaddr* address)
{
    auto& hop = *static_cast<Hop*>(userData);
    QHostAddress host;
    quint16 port = 0;
    if (address->family == AF_INET && address->addrlen >= sizeof(sockaddr_in)) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
        // QHostAddress takes an IPv4 number in host byte order, while the socket address holds it
        // in network order.
        host.setAddress(ntohl(in->sin_addr.s_addr));
        port = ntohs(in->sin_port);
    } else if (address->family == AF_INET6 && address->addrlen >= sizeof(sockaddr_in6)) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        host.setAddress(in6->sin6_addr.s6_addr);
        port = ntohs(in6->sin6_port);
    }
    // An address family handled by neither branch leaves host null and is refused here, before any
    // socket exists.
    if (purpose != CURLSOCKTYPE_IPCXN || host.isNull() || !hop.settings->policy.admits(host, port)) {
        hop.refused = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Runs one hop through a multi handle of its own, waking every 50 ms, so a
// fetch under way stops at once when its reader goes away (sign-out waits
// for it on the UI thread).
CURLcode performHop(CURL* curl, const FetchSettings& settings)
{
    constexpr int kWakeMs = 50;
    // libcurl keeps open connections in the multi handle, so a new one per hop starts with none to
    // reuse and every hop has to pass through openSocket.
    const std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (int running = 1; running;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // Looked at only while the transfer is still running, so one that has just finished keeps
        // its result.
        if (running && settings.cancelled && settings.cancelled->load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (running)
            curl_multi_poll(multi.get(), nullptr, 0, kWakeMs, nullptr);
    }
    int left = 0;
    // The transfer's own result arrives as a message, not from curl_multi_perform. It counts only
    // if the loop above ended normally; a cancel or a multi failure stands.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && result == CURLE_OK)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}

// Fetches may start on several workers at once; call_once makes the others wait until the global
// set-up is complete.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl copies each line, so the temporary UTF-8 bytes may go. The list itself is not copied by
// the options that take it and must outlive the transfers, which is why fetch holds both lists
// outside its loop. No lines give a null list.
CurlList listOf(const QStringList& lines)
{
    curl_slist* list = nullptr;
    for (const QString& line : lines)
        list = curl_slist_append(list, line.toUtf8().constData());
    return CurlList(list);
}

void configureHop(Hop& hop, const QUrl& url, long remainingMs, curl_slist* headers, curl_slist* connectTo)
{
    CURL* curl = hop.curl;
    curl_easy_setopt(curl, CURLOPT_URL, url.toEncoded().constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl must not follow on its own: fetch checks each target with isFetchable and counts it
    // first.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy also overrides http_proxy and friends from the environment,
    // whose proxy would connect wherever the link points.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, hop.settings->userAgent.constData());
    // An empty string offers every encoding this libcurl can decode. onBody then receives decoded
    // bytes, so maxBytes limits the unpacked size.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remainingMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, remainingMs);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &hop);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop);
}

FetchResult failed(FetchError error, int redirects)
{
    FetchResult result;
    result.error = error;
    result.redirects = redirects;
    return result;
}

// For a code other than CURLE_OK. The Hop's notes come first, since a callback's stop shows up in
// the code only as a general write or connect failure. A cut body is no error when keepCutBody is
// set, and fetch then returns it as a result.
FetchError errorOf(CURLcode code, const Hop& hop)
{
    if (hop.error != FetchError::None)
        return hop.error;
    if (hop.refused)
        return FetchError::Refused;
    if (hop.cut)
        return hop.limits->keepCutBody ? FetchError::None : FetchError::TooLarge;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return FetchError::Cancelled;
    if (code == CURLE_OPERATION_TIMEDOUT)
        return FetchError::TimedOut;
    return FetchError::Network;
}

}  // namespace

FetchResult CurlPageFetcher::fetch(const QUrl& url, const FetchLimits& limits, const FetchSettings& settings)
{
    if (!PageFetcher::isFetchable(url))
        return failed(FetchError::BadLink, 0);
    if (settings.cancelled && settings.cancelled->load())
        return failed(FetchError::Cancelled, 0);
    initCurlOnce();
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return failed(FetchError::Network, 0);
    QStringList accept{QStringLiteral("Accept: ") + limits.contentTypes.join(QLatin1String(", "))};
    const CurlList headers = listOf(accept);
    const CurlList connectTo = listOf(settings.connectTo);
    const Clock::time_point deadline = Clock::now() + limits.timeout;
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Also keeps a zero from reaching CURLOPT_TIMEOUT_MS, where it would mean no time limit at
        // all.
        if (remaining.count() <= 0)
            return failed(FetchError::TimedOut, redirects);
        Hop hop;
        hop.limits = &limits;
        hop.settings = &settings;
        hop.curl = curl.get();
        configureHop(hop, current, long(remaining.count()), headers.get(), connectTo.get());
        const CURLcode code = performHop(curl.get(), settings);
        // An answer without a body never calls onBody, so its status and type are judged here.
        if (code == CURLE_OK && !hop.checked)
            checkStatusAndType(hop);
        // A write error is accepted because onBody ends a redirect with an overlong body that way;
        // its headers are already in. Any other failure, such as a timeout, goes to errorOf.
        if (hop.redirect && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) {
            const char* location = nullptr;
            // libcurl has already resolved a relative Location against the current URL. The string
            // belongs to the handle, so it is copied into current before the next request.
            curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
            if (!location)
                return failed(FetchError::HttpStatus, redirects);
            // With maxRedirects 3, the passes with redirects 0, 1 and 2 may move on; a redirect
            // answer at 3 fails and reports 4.
            if (redirects >= limits.maxRedirects)
                return failed(FetchError::TooManyRedirects, redirects + 1);
            current = QUrl(QString::fromUtf8(location));
            if (!PageFetcher::isFetchable(current))
                return failed(FetchError::BadLink, redirects + 1);
            continue;
        }
        const FetchError error = code == CURLE_OK ? hop.error : errorOf(code, hop);
        if (error != FetchError::None)
            return failed(error, redirects);
        FetchResult result;
        result.body = std::move(hop.body);
        result.cut = hop.cut;
        result.finalUrl = current;
        result.redirects = redirects;
        const char* contentType = nullptr;
        curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &contentType);
        result.contentType = QByteArray(contentType);
        return result;
    }
}

}  // namespace orvo::chat
